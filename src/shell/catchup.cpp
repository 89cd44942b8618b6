// The catch-up's lines on stderr, timed in real time whatever clock the show reads.
#include "shell/catchup.h"

#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;

// A catch-up lasts from the first presentation that finds the show behind until one finds it
// exact; told marks that its start line is printed, so that line comes at most once and the end
// line follows only a told catch-up.
struct CatchUp {
    bool on = false;
    bool told = false;
    Clock::time_point began;
    // The largest lag seen, in steps, printed as seconds: 350 steps reads 3.50 s.
    int32_t mostBehind = 0;
};
CatchUp catchUp;
int32_t behindNow = 0;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

void followCatchUp(int32_t behind) {
    behindNow = behind > 0 ? behind : 0;
    if (behindNow == 0) {
        if (catchUp.on && catchUp.told)
            std::fprintf(stderr, "corvalis: caught up with the show in %.2f s (it was %.2f s behind)\n",
                         secondsSince(catchUp.began), catchUp.mostBehind / 100.0);
        // Clearing on and told makes the next lag a new catch-up with its own start.
        catchUp = CatchUp{};
        return;
    }
    if (!catchUp.on) {
        catchUp.on = true;
        catchUp.began = Clock::now();
    }
    if (behindNow > catchUp.mostBehind) catchUp.mostBehind = behindNow;
    // Only a lag lasting over catchUpToldAfterMs of real time (250 ms) is told.
    if (!catchUp.told && secondsSince(catchUp.began) * 1000 > catchUpToldAfterMs) {
        std::fprintf(stderr, "corvalis: the show fell %.2f s behind; replaying the steps it missed\n",
                     catchUp.mostBehind / 100.0);
        catchUp.told = true;
    }
}

int32_t stepsStillBehind() { return behindNow; }
