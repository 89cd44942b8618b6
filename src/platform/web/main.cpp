// The web's entry. The page passes what its address asks for (?at=CS as --at=CS); the show's
// pictures are fetched from beside the page into the in-memory file system, each checked by the
// same PPM reader as on the desktop, and the show starts once all are there, as the desktop's
// does with its window. A picture that cannot be had (the server refuses it, sends it cut short,
// or says nothing more for a while) stops it with one line on the page.
//
// ?silent plays the show without its music, as --no-music does; ?audio-offset=MS is the
// desktop's --audio-offset.
//
// ?at=CS holds the show at that centisecond of its clock and draws that frame by the capture's
// rule (every step from 0 runs, the last one is drawn), silent, on a 640×480 canvas; the page
// is then marked ready (web/README.md). ?bench=CS, for the benchmarks, starts there the same way
// and then moves the clock on one centisecond a frame, so that every frame draws a new step.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/wget.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/ppm.h"
#include "image/texture.h"
#include "platform/frame.h"
#include "platform/musiclink.h"
#include "platform/time.h"
#include "platform/web/page.h"
#include "shell/democlock.h"
#include "shell/musicseek.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/steps.h"

namespace {
constexpr const char *atOption = "--at=";
constexpr const char *benchOption = "--bench=";
constexpr const char *silentOption = "--silent";
constexpr const char *offsetOption = "--audio-offset=";

// A fetch is given up when the server has sent nothing for this long.
constexpr double quietLimitMs = 15000;

long heldMoment = -1;  // ?at=: the centisecond held; −1: the show plays
bool benchmark = false;  // ?bench=: the clock moves one centisecond a frame
int picturesDue = textureSlots;
bool stopped = false;
long framesShown = 0;

// Each picture's fetch: its handle, when the server last sent anything, whether it is in.
struct Fetch {
    int handle = -1;
    double lastNewsMs = 0;
    bool done = false;
};
Fetch fetches[textureSlots];

int slotOf(void *arg) { return int(reinterpret_cast<intptr_t>(arg)); }

void cannotStart(const std::string &why) {
    stopped = true;
    showPageMessage(("The show cannot start: " + why).c_str());
}

// The CS of ?at=CS or ?bench=CS: a whole number of centiseconds from 0 up to the desktop's --start
// limit. false for anything else.
bool readMoment(const char *text, long *moment) {
    const size_t n = std::strlen(text);
    if (n == 0 || n > 7) return false;
    long value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > maxStartSeconds * 100) return false;
    *moment = value;
    return true;
}

// After each frame: the first one marks the page's timeline; with ?at=, the frame of the moment
// held marks the page ready.
void afterFrame() {
    if (++framesShown == 1) markPageMoment("corvalis-first-frame");
    // The first frames run the steps up to the moment, a budget's worth each, the clock standing.
    if (heldMoment >= 0 && lastShowStep() == heldMoment) {
        markFrameReady();
        heldMoment = -2;  // marked once
    }
    if (benchmark && heldMoment == -2) advanceVirtualTime(10000);
}

// Every picture is in the file system: check each as start-up will read it, then start.
void startShow() {
    for (int slot = 0; slot < textureSlots; ++slot) {
        int width = 0, height = 0;
        const char *why = "";
        unsigned char *picture = readPPM(slotPicture(slot), &width, &height, alphaOpaque, &why);
        if (!picture) return cannotStart(std::string(slotPicture(slot)) + ": " + (*why ? why : "cannot be read"));
        std::free(picture);
    }
    setAfterFrame(afterFrame);
    const long moment = heldMoment;
    if (moment >= 0) {
        // The clock stands still at the moment: the first frame runs every step up to it and
        // draws the last, and every later frame shows it again.
        useVirtualClock(true);
        setVirtualTime(0, 0);
        setFixedCanvas(frameWidth, frameHeight);
    } else {
        setFrameFollowsWindow(true);
    }
    char name[] = "corvalis";
    char *argv[] = {name, nullptr};
    if (demoMain(1, argv) != 0) return;
    if (moment >= 0) setVirtualTime(moment / 100, (moment % 100) * 10000);
}

// A picture has come: into the file system under its path; the last one starts the show.
void onPicture(unsigned, void *slot, void *data, unsigned size) {
    if (stopped) return;
    fetches[slotOf(slot)].done = true;
    const char *path = slotPicture(slotOf(slot));
    std::FILE *f = std::fopen(path, "wb");
    bool written = f && std::fwrite(data, 1, size, f) == size;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) return cannotStart(std::string(path) + ": no room for it in this browser's memory");
    if (--picturesDue == 0) startShow();
}

// The server refused a picture, or could not be reached: the show cannot start.
void onPictureFailed(unsigned, void *slot, int status, const char *statusText) {
    if (stopped) return;
    const char *path = slotPicture(slotOf(slot));
    char line[256];
    if (status == 0)
        std::snprintf(line, sizeof line, "%s: the server could not be reached", path);
    else
        std::snprintf(line, sizeof line, "%s: the server answered %d %s", path, status, statusText ? statusText : "");
    cannotStart(line);
}

void onPictureProgress(unsigned, void *slot, int, int) { fetches[slotOf(slot)].lastNewsMs = emscripten_get_now(); }

// Once a second while pictures are due: one the server has said nothing about for too long is
// given up, so that a stalled server cannot leave the page waiting for ever.
void watchFetches(void *) {
    if (stopped || picturesDue == 0) return;
    const double now = emscripten_get_now();
    for (int slot = 0; slot < textureSlots; ++slot) {
        if (fetches[slot].done || now - fetches[slot].lastNewsMs < quietLimitMs) continue;
        emscripten_async_wget2_abort(fetches[slot].handle);
        char line[256];
        std::snprintf(line, sizeof line, "%s: no answer from the server for %.0f seconds", slotPicture(slot),
                      quietLimitMs / 1000);
        return cannotStart(line);
    }
    emscripten_set_timeout(watchFetches, 1000, nullptr);
}
}  // namespace

// For the page's tests and benchmarks: the step of the show last run (−1 before the first), and
// the frames drawn so far.
extern "C" EMSCRIPTEN_KEEPALIVE int corvalisShownStep() { return lastShowStep(); }
extern "C" EMSCRIPTEN_KEEPALIVE long corvalisFramesShown() { return framesShown; }

// For the music's tests: the show's clock, the song's place the player last answered a seek
// with (−1 before any), and whether the music is still on its way to a seek's moment.
extern "C" EMSCRIPTEN_KEEPALIVE int corvalisClock() { return getTime(); }
extern "C" EMSCRIPTEN_KEEPALIVE long corvalisSongPositionMs() { return lastSongPositionMs(); }
extern "C" EMSCRIPTEN_KEEPALIVE int corvalisMusicFollowing() { return musicFollowing() ? 1 : 0; }

// The MS of ?audio-offset=MS: whole milliseconds within the desktop's --audio-offset range.
bool readOffset(const char *text, int *ms) {
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < -maxAudioOffsetMs || value > maxAudioOffsetMs) return false;
    *ms = int(value);
    return true;
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], silentOption) == 0) setMusicWanted(false);
        if (std::strncmp(argv[i], offsetOption, std::strlen(offsetOption)) == 0) {
            int ms = 0;
            if (!readOffset(argv[i] + std::strlen(offsetOption), &ms)) {
                char line[128];
                std::snprintf(line, sizeof line, "?audio-offset= takes milliseconds: a whole number from %d to %d.",
                              -maxAudioOffsetMs, maxAudioOffsetMs);
                showPageMessage(line);
                return 0;
            }
            setClockShiftMs(ms);
        }
        const bool at = std::strncmp(argv[i], atOption, std::strlen(atOption)) == 0;
        const bool bench = std::strncmp(argv[i], benchOption, std::strlen(benchOption)) == 0;
        if (!at && !bench) continue;
        benchmark = bench;
        if (!readMoment(std::strchr(argv[i], '=') + 1, &heldMoment)) {
            char line[128];
            std::snprintf(line, sizeof line, "?%s= takes a moment of the show in centiseconds: a whole number from 0 to %ld.",
                          at ? "at" : "bench", maxStartSeconds * 100);
            showPageMessage(line);
            return 0;
        }
        setMusicWanted(false);
    }
    mkdir("Fonts", 0755);
    mkdir("gfx", 0755);
    for (int slot = 0; slot < textureSlots; ++slot) {
        fetches[slot].lastNewsMs = emscripten_get_now();
        fetches[slot].handle = emscripten_async_wget2_data(slotPicture(slot), "GET", "", reinterpret_cast<void *>(intptr_t(slot)),
                                                           1, onPicture, onPictureFailed, onPictureProgress);
    }
    watchFetches(nullptr);
    return 0;
}
