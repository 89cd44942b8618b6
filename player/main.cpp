// The music player: sdlmusicplayer SONG. Reports 1 to "demoport" while it loads, 0 when the
// song starts to sound, 2 when it stops (on the stop command or a stop signal); serves
// "musicplayerport", where 2 stops it, 3 pauses or resumes it and 4 seeks it (reporting 0
// again once the new place is heard); and leaves within a second once the demo is gone. Its
// port protocol: docs/protocol.md.
#include <cstdio>
#include <string>

#include "audio.h"
#include "music/message.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/tasks.h"
#include "seek.h"
#include "song.h"
#include "watch.h"

namespace {
// Exit statuses.
constexpr int exitStopped = 0;    // stopped by the demo, or the demo went away
constexpr int exitNoSong = 1;     // the song could not be loaded or played
constexpr int exitNoPorts = 2;    // wrong arguments, or no port to talk through

// How often the play loop looks whether a seek's sound is heard yet.
constexpr long seekWatchMs = 2;

SongLoop loop;
long seekReportPending = -1;  // the moment of the last seek, until its sound is reported

// Answers every message waiting at the port; true if one was the stop command. The sound stops
// (or pauses, or goes on, or moves) before the command is answered, so the answer means it is
// done. A seek is answered with the place it went to; every other message unchanged.
bool answerAll(MsgPort *port, AudioOut *out) {
    bool stop = false;
    while (Message *m = GetMsg(port)) {
        auto *music = reinterpret_cast<MusicMessage *>(m);
        int32_t command = music->command;
        if (command == commandStop) {
            stop = true;
            if (out) stopAudio(out);
        } else if (command == commandPauseResume && out && !stop) {
            pauseAudio(out, !out->paused);
        } else if (command == commandSeek && out && !stop) {
            long ms = seekTextMs(music->text, sizeof music->text);
            if (ms >= 0) {
                std::string answer = seekSong(out, &loop, ms);
                std::snprintf(music->text, sizeof music->text, "%s", answer.c_str());
                seekReportPending = ms;
            }
        }
        ReplyMsg(m);
    }
    return stop;
}

// Reports 0 again, naming the moment, once a seek's new place is heard.
void reportSeekHeard(const AudioOut *out) {
    if (seekReportPending < 0 || !seekHeard(out)) return;
    char text[32];
    std::snprintf(text, sizeof text, "seek %ld", seekReportPending);
    seekReportPending = -1;
    SendTextWithin(demoPortName, commandSongPlays, text, answerWaitMs, nullptr);
}

// How the song came to an end.
enum class Ending { stopCommand, stopSignal, demoGone };

// Plays until the stop command, a stop signal, or the demo's going.
Ending play(MsgPort *port, AudioOut *out) {
    const uint32_t mask = 1u << port->mp_SigBit;
    for (;;) {
        // A paused song's new place is heard only after the resume: till then the usual interval.
        const bool watchingSeek = seekReportPending >= 0 && !out->paused;
        WaitTimeout(mask, watchingSeek ? seekWatchMs : watchIntervalMs);
        if (answerAll(port, out)) return Ending::stopCommand;
        reportSeekHeard(out);
        if (stopSignalled()) return Ending::stopSignal;
        if (demoGone()) return Ending::demoGone;
    }
}

// Report 2: the demo goes back to its title. Its answer is awaited for a bounded time, so that
// a stopped or busy demo never keeps a player that was told to go.
void reportStopped() { SendMessageWithin(demoPortName, commandSongStopped, answerWaitMs); }

// Reports a failure the way the demo expects, then leaves.
int fail(MsgPort *port, int status) {
    SendMessage(demoPortName, commandSongStopped);
    answerAll(port, nullptr);
    DeletePort(port);
    return status;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: sdlmusicplayer SONG\n", stderr);
        return exitNoPorts;
    }
    catchStopSignals();
    if (!watchParent()) return exitStopped;
    MsgPort *port = CreatePort(playerPortName, 0);
    if (!port) {
        std::fprintf(stderr, "sdlmusicplayer: cannot create the port %s\n", playerPortName);
        SendMessage(demoPortName, commandSongStopped);
        return exitNoPorts;
    }
    if (SendMessage(demoPortName, commandSongLoading) == -1) {
        DeletePort(port);  // no demo to play for
        return exitStopped;
    }
    std::string error;
    openmpt_module *song = loadSong(argv[1], &error);
    if (!song) {
        std::fprintf(stderr, "sdlmusicplayer: %s\n", error.c_str());
        return fail(port, exitNoSong);
    }
    loop = songLoop(song, xmRestartOrder(argv[1]));
    AudioOut out;
    if (!openAudio(&out, song) || !startAudio(&out, 2000)) {
        if (out.device) std::fputs("sdlmusicplayer: the audio output never started\n", stderr);
        closeAudio(&out);
        freeSong(song);
        return fail(port, exitNoSong);
    }

    Ending ending = SendMessage(demoPortName, commandSongPlays) != -1 ? play(port, &out) : Ending::demoGone;
    stopAudio(&out);
    answerAll(port, nullptr);
    // Stopped by the demo or by a signal (kill, Ctrl-C, a closed terminal), the player says so:
    // otherwise the show would run on without music instead of returning to its title.
    if (ending != Ending::demoGone) reportStopped();
    DeletePort(port);
    closeAudio(&out);
    freeSong(song);
    return exitStopped;
}
