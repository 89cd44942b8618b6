// Where the music is sent after a seek, and how its landing is checked.
#include "shell/musicseek.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "music/message.h"
#include "platform/musiclink.h"
#include "platform/time.h"
#include "shell/democlock.h"
#include "shell/pause.h"
#include "shell/playerqueue.h"
#include "shell/seek.h"
#include "shell/steps.h"

namespace {
// The longest a player is taken to need from a seek to its sound; a report that has not come
// this long after the seek is no longer looked for.
constexpr long longestSeekLatencyMs = 400;
constexpr long reportGiveUpMs = 2000;

struct Following {
    bool on = false;
    long songMs = 0;          // the moment the seek named
    long reportsBefore = 0;   // seek reports that had come before it left
    long long sentUs = 0;     // when it left
    bool pausedWhenSent = false;
    bool correction = false;  // it was itself sent after a landing too far off
};
Following following;
long latencyMs = firstSeekLatencyMs;
long songPositionMs = -1;
bool seekOwed = false;          // a seek a silent player did not get
bool nextIsCorrection = false;  // the seek queued now corrects a landing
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

// Queues a seek, or, while the player is silent, keeps it for when it speaks.
void sendMusicToShow(bool correction) {
    if (playingWithoutMusic()) return;
    if (playerSilent()) {
        seekOwed = true;
        return;
    }
    nextIsCorrection = correction;
    queueForPlayer(PlayerRequest::seek);
}
}  // namespace

void seekWithMusic(int32_t target) {
    seekShow(target);
    followShowWithMusic();
}

void followShowWithMusic() { sendMusicToShow(false); }

std::string seekTextNow() {
    const bool paused = showPaused();
    // The song plays the offset's milliseconds ahead of the picture's reading. Paused, the
    // player's report waits for the resume, as the picture does.
    long ms = paused ? lastShowStep() * 10L + clockShiftMs() : getTime() * 10L + clockShiftMs() + latencyMs;
    ms = std::max(0L, ms);
    // Counted before the command goes: the report may come before its answer does.
    following = Following{true, ms, lastSeekReport().count, nowUs(), paused, nextIsCorrection};
    nextIsCorrection = false;
    char text[32];
    std::snprintf(text, sizeof text, "seek %ld", ms);
    return text;
}

void seekAnswered(int32_t answer, const std::string &text) {
    const long songMs = answer == commandSeek ? answeredSongMs(text) : -1;
    if (songMs >= 0) {
        songPositionMs = songMs;
        return;
    }
    following.on = false;
    // A player that did not answer gets the music's place again once it speaks.
    if (answer == -1) seekOwed = true;
    bool &said = answer == -1 ? saidNoAnswer : saidCannotSeek;
    if (!said)
        std::fputs(answer == -1 ? "corvalis: the player did not answer the seek; the music goes on where it was\n"
                                : "corvalis: the player cannot seek; the music goes on where it was\n",
                   stderr);
    said = true;
}

void followMusic() {
    if (seekOwed && !playerSilent()) {
        seekOwed = false;
        sendMusicToShow(false);
    }
    if (!following.on) return;
    const SeekReport r = lastSeekReport();
    const long long now = nowUs();
    if (r.count > following.reportsBefore && r.showMs == following.songMs) {
        following.on = false;
        if (showPaused()) return;  // paused again since: nothing to measure against
        // Where the picture stood when the sound of the seek's moment was heard.
        const long pictureMs = getTime() * 10L - long((now - r.atUs) / 1000) + clockShiftMs();
        const long off = pictureMs - following.songMs;  // > 0: the picture is ahead
        // A seek made while paused waited for the resume: it says nothing of the player's pace.
        if (!following.pausedWhenSent) latencyMs = std::clamp(latencyMs + off, 0L, longestSeekLatencyMs);
        if (std::labs(off) > landingToleranceMs && !following.correction) sendMusicToShow(true);
        return;
    }
    if (now - following.sentUs > reportGiveUpMs * 1000) following.on = false;
}

bool musicFollowing() { return following.on; }

long lastSongPositionMs() { return songPositionMs; }

long seekLatencyMs() { return latencyMs; }

void forgetMusicSeeks() {
    following = Following{};
    latencyMs = firstSeekLatencyMs;
    songPositionMs = -1;
    seekOwed = nextIsCorrection = false;
    forgetPlayerRequests();
}

void setStartMoment(int32_t moment) { startMoment = moment; }

bool startFromMoment() {
    if (startMoment <= 0 || lastShowStep() >= 0) return false;
    const int32_t moment = startMoment;
    startMoment = 0;
    runShowSteps(0, false);  // the show has begun: a seek needs a step to start from
    seekWithMusic(moment);
    return true;
}
