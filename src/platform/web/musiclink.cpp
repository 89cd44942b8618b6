// The web's music link: the player is an AudioWorklet (web/music/), reached through the page's
// side of the link (web/music-link.js) over the worklet node's MessagePort. The records are
// the desktop's, one message each with a port of its own for the answer: the commands the show
// sends go to the player as to "musicplayerport", and the player's reports come here as to
// "demoport", where they are taken as the desktop's listener takes them. The page waits at most
// answerWaitMs for an answer; nothing here ever waits.
//
// Without music (?silent, or the test hook) the song counts as playing from start-up, as
// --no-music on the desktop.
#include "platform/musiclink.h"

#include <emscripten/emscripten.h>

#include <cstring>

#include "music/message.h"
#include "music/reports.h"
#include "platform/time.h"
#include "platform/web/page.h"
#include "shell/democlock.h"

namespace {
bool musicWanted = true;
bool silent = false;
bool paused = false;  // the player was last told to pause, not to go on

// The command on its way to the player, and its outcome once in.
struct Outbox {
    MusicMessage record;
    bool onItsWay = false;
    bool outcome = false;
    int32_t answer = -1;
    std::string answerText;
    bool silent = false;       // the last command got no answer ...
    long spokeAtSilence = 0;   // ... and the player had spoken this often by then
};
Outbox outbox;

// The page's side of the link, in web/music-link.js.
EM_JS(void, pageAttachMusic, (), { window.corvalisMusic.attach(Module); });
EM_JS(void, pagePostRecord, (const void *record, int size), {
    window.corvalisMusic.send(HEAPU8.slice(record, record + size).buffer);
});
EM_JS(void, pageMusicState, (const char *state), { document.body.dataset.music = UTF8ToString(state); });
EM_JS(void, pageStopMusic, (), { window.corvalisMusic.stop(); });

// A record of the show's: the header every record carries, the command and its text.
void fill(MusicMessage *m, int32_t command, const char *text) {
    std::memset(m, 0, sizeof *m);
    m->msg.ln_Type = NT_MESSAGE;
    m->msg.mn_Length = sizeof(MusicMessage);
    m->command = command;
    std::strncpy(m->text, text ? text : "", sizeof m->text - 1);
}
}  // namespace

// The answer to the command sent last has come (answer: the record) or will not (nullptr: no
// player, or no answer in time).
extern "C" EMSCRIPTEN_KEEPALIVE void corvalisPlayerAnswered(const MusicMessage *answer) {
    if (!outbox.onItsWay) return;
    outbox.onItsWay = false;
    outbox.outcome = true;
    outbox.answer = answer ? answer->command : -1;
    outbox.answerText = answer ? std::string(answer->text, strnlen(answer->text, sizeof answer->text)) : "";
    outbox.silent = answer == nullptr;
    if (outbox.silent) outbox.spokeAtSilence = playerSpoke();
}

// A report from the player, its news heard at heardMs on the page's audio clock (−1: now). The
// page answers it with the record as it stands afterwards (unchanged).
extern "C" EMSCRIPTEN_KEEPALIVE void corvalisTakeReport(MusicMessage *report, double heardMs) {
    long long heardUs;
    if (heardMs >= 0) {
        heardUs = (long long)(heardMs * 1000);
    } else {
        const TimeOfDay now = timeOfDay();
        heardUs = now.sec * 1000000LL + now.usec;
    }
    takeReport(*report, heardUs);
    if (report->command == commandSongPlays && seekTextMs(report->text, sizeof report->text) < 0) {
        paused = false;
        pageMusicState("playing");
    } else if (report->command == commandSongStopped) {
        pageMusicState("failed");
    }
}

void startMusic() {
    playingSong.store(0, std::memory_order_relaxed);
    forgetSongStart();
    outbox = Outbox{};
    paused = false;
    silent = !musicWanted;
    if (silent) {
        // The show starts at once, as on the player's report that the song sounds.
        getTimeWithStatus(clockReset);
        playingSong.store(flagAfter(commandSongPlays, 0), std::memory_order_relaxed);
        pageMusicState("silent");
        return;
    }
    pageMusicState("waiting");
    pageAttachMusic();
}

void setMusicWanted(bool on) { musicWanted = on; }

bool playingWithoutMusic() { return silent; }

void leaveShow() {
    if (!silent) pageStopMusic();
    endShowOnPage("The show is over. Reload the page to play it again.");
}

void sendToPlayer(int32_t command, const char *text) {
    fill(&outbox.record, command, text);
    outbox.onItsWay = true;
    outbox.outcome = false;
    if (command == commandPauseResume) {
        paused = !paused;
        pageMusicState(paused ? "paused" : "playing");
    }
    pagePostRecord(&outbox.record, int(sizeof outbox.record));
}

bool playerAnswered(int32_t *command, std::string *text) {
    if (!outbox.outcome) return false;
    outbox.outcome = false;
    *command = outbox.answer;
    *text = outbox.answerText;
    return true;
}

bool playerSilent() { return outbox.silent && playerSpoke() == outbox.spokeAtSilence; }
