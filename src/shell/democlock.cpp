// The demo clock. Seconds and centiseconds of the start and pause moments are kept apart and
// subtracted separately, never normalised: the elapsed value is a plain linear sum, so a
// start moment whose centisecond part strays outside 0 … 99 after a resume is still right.
#include "shell/democlock.h"

#include <cstdint>

#include "platform/time.h"

namespace {
int32_t startSec = 0;
int32_t startUSec = 0;  // centiseconds, despite the name
int32_t pauseSec = 0;
int32_t pauseUSec = 0;
bool held = false;
int32_t heldAt = 0;
long shiftMs = 0;

// 32-bit wrap-around arithmetic, done unsigned so that it is defined behaviour.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A moment in microseconds as whole seconds and centiseconds (truncated, 0 … 99), the split
// every reading makes.
void split(long long us, int32_t *s, int32_t *h) {
    long long sec = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
    *s = wrap(sec);
    *h = static_cast<int32_t>((us - sec * 1000000) / 10000);
}
}  // namespace

int getTimeWithStatus(int mode) {
    TimeOfDay now = timeOfDay();
    int32_t s, h;
    split(now.sec * 1000000LL + now.usec, &s, &h);
    switch (mode) {
        case clockReset:
            startSec = s;
            startUSec = h;
            break;
        case clockPause:
            pauseSec = s;
            pauseUSec = h;
            break;
        case clockResume:
            startSec = wrap(int64_t(startSec) + s - pauseSec);
            startUSec = wrap(int64_t(startUSec) + h - pauseUSec);
            break;
        default:
            if (held) return heldAt;
            break;
    }
    // The reading's moment, the shift taken off before the split into seconds and
    // centiseconds, so that it is exact to the millisecond.
    if (shiftMs != 0) split(now.sec * 1000000LL + now.usec - shiftMs * 1000LL, &s, &h);
    return wrap((int64_t(s) - startSec) * 100 + (int64_t(h) - startUSec));
}

int getTime() { return getTimeWithStatus(-1); }

void resetClockAt(long long us) { split(us, &startSec, &startUSec); }

void holdClock(int centiseconds) {
    held = true;
    heldAt = centiseconds;
}

void releaseClock() { held = false; }

void setClockReading(int centiseconds, bool paused) {
    // The moment the reading is for (now, or the pause moment the resume counts from), shifted
    // as every reading is, so that the very next reading gives `centiseconds`.
    long long us;
    if (paused) {
        us = pauseSec * 1000000LL + pauseUSec * 10000LL;
    } else {
        TimeOfDay now = timeOfDay();
        us = now.sec * 1000000LL + now.usec;
    }
    int32_t s, h;
    split(us - shiftMs * 1000LL, &s, &h);
    // The reading is (s − startSec) × 100 + (h − startUSec): keep the seconds, move the rest.
    startSec = s;
    startUSec = wrap(int64_t(h) - centiseconds);
}

void setClockShiftMs(int ms) { shiftMs = ms; }

int clockShiftMs() { return int(shiftMs); }
