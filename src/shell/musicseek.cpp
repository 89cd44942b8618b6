// Telling the player of a seek and waiting, boundedly, for the sound of the new moment.
#include "shell/musicseek.h"

#include <cstdio>
#include <string>

#include "music/message.h"
#include "platform/time.h"
#include "shell/democlock.h"
#include "platform/musiclink.h"
#include "shell/pause.h"
#include "shell/seek.h"
#include "shell/steps.h"

namespace {
struct Pending {
    bool holding = false;
    int32_t target = 0;       // the moment held, centiseconds
    long reportsBefore = 0;   // seek reports that had come before this seek
    long long sentUs = 0;     // when the command was answered
};
Pending pending;
long songPositionMs = -1;
int32_t startMoment = 0;
bool saidCannotSeek = false, saidNoAnswer = false;

long long nowUs() {
    TimeOfDay t = timeOfDay();
    return t.sec * 1000000LL + t.usec;
}

// "at MS SONGMS": the song's position; −1 when the text is not an answer to a seek.
long answeredSongMs(const std::string &text) {
    long showMs = -1, songMs = -1;
    if (std::sscanf(text.c_str(), "at %ld %ld", &showMs, &songMs) != 2 || songMs < 0) return -1;
    return songMs;
}
}  // namespace

void seekWithMusic(int32_t target) {
    seekShow(target);
    sendSeekToPlayer(lastShowStep());
}

void sendSeekToPlayer(int32_t moment) {
    if (playingWithoutMusic()) return;  // no player to tell
    char text[32];
    std::snprintf(text, sizeof text, "seek %ld", long(moment) * 10);
    std::string answer;
    const int32_t got = tellPlayerText(commandSeek, text, &answer);
    const long songMs = got == commandSeek ? answeredSongMs(answer) : -1;
    if (songMs < 0) {
        pending.holding = false;
        bool &said = got == -1 ? saidNoAnswer : saidCannotSeek;
        if (!said)
            std::fputs(got == -1 ? "corvalis: the player did not answer the seek; the music goes on where it was\n"
                                 : "corvalis: the player cannot seek; the music goes on where it was\n",
                       stderr);
        said = true;
        return;
    }
    songPositionMs = songMs;
    if (showPaused()) return;  // the resume lets the music and the show go on together
    pending.holding = true;
    pending.target = moment;
    pending.reportsBefore = lastSeekReport().count;
    pending.sentUs = nowUs();
    // Until the report, the clock reads the moment held.
    setClockReading(moment, false);
}

bool holdingForMusic() {
    if (!pending.holding) return false;
    const SeekReport r = lastSeekReport();
    const long long now = nowUs();
    if (r.count > pending.reportsBefore && r.showMs == long(pending.target) * 10) {
        // The moment's sound was heard at r.atUs: the clock reads the moment then.
        pending.holding = false;
        setClockReading(pending.target + int32_t((now - r.atUs) / 10000), false);
        return false;
    }
    if (now - pending.sentUs > seekReportMs * 1000) {
        pending.holding = false;
        setClockReading(pending.target, false);
        return false;
    }
    return true;
}

long lastSongPositionMs() { return songPositionMs; }

bool musicHeld() { return pending.holding; }

void setStartMoment(int32_t moment) { startMoment = moment; }

bool startFromMoment() {
    if (startMoment <= 0 || lastShowStep() >= 0) return false;
    const int32_t moment = startMoment;
    startMoment = 0;
    runShowSteps(0, false);  // the show has begun: a seek needs a step to start from
    seekWithMusic(moment);
    return true;
}
