// Catching up after a stall, our own code with GL costing next to nothing: the show stands in the
// fireworks (the dearest steps), the process stands still for a while, and presentations follow
// one another as fast as they come, the clock running on in real time meanwhile. Measured: the
// time until the show is exact again (no step behind), the presentations it took, and the
// longest one. A real GL adds its drawn frame (2–7 ms on llvmpipe) to each presentation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "effects/credits.h"
#include "effects/fireworks.h"
#include "effects/scrollers.h"
#include "effects/scrolltexts.h"
#include "effects/stars.h"
#include "image/texture.h"
#include "platform/musiclink.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long songStart = 1000;  // the virtual time of day of the song's report 0, seconds
constexpr int32_t stallFrom = 3000;

void freshShow() {
    recgl::reset();
    recgl::setRecording(false);
    for (int s = 0; s < textureSlots; ++s) texture[s] = TiledTexture{GLuint(s + 1), 256, 256, 1, 1};
    texture[slotClosing] = TiledTexture{7, 640, 480, 3, 2};
    texture[slotTitle] = TiledTexture{13, 640, 480, 3, 2};
    seedRandom(1);
    clearFireworks();
    placeStars();
    rot = 0;
    creditsReset = 0;
    scrolltimer = 0;
    timelineState() = TimelineState{0, 0, 0};
    effectStartTime = scrollStartTime = scrollPauseTime = 0;
    scrollText = defaultScroller;
    lastEffect = -1;
    forgetShowSteps();
    useVirtualClock(true);
    setVirtualTime(songStart, 0);
    getTimeWithStatus(clockReset);
    playingSong = 1;
}

// The virtual time of day `us` microseconds after the song's start.
void at(long long us) { setVirtualTime(songStart + long(us / 1000000), long(us % 1000000)); }

void CatchUp(benchmark::State &state) {
    const long long gapUs = state.range(0) * 1000000LL;
    double exactAfter = 0, worstMs = 0;
    long presentations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshShow();
        runShowSteps(stallFrom, true);
        state.ResumeTiming();
        // The stall: the first presentation after it finds the clock gapUs ahead, and the clock
        // runs on in real time while the show catches up.
        const Clock::time_point began = Clock::now();
        const long long stalledAt = stallFrom * 10000LL + gapUs;
        presentations = 0;
        worstMs = 0;
        for (;;) {
            const Clock::time_point before = Clock::now();
            at(stalledAt + std::chrono::duration_cast<std::chrono::microseconds>(before - began).count());
            display();
            ++presentations;
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            if (lastShowStep() == getTime()) break;
        }
        exactAfter = std::chrono::duration<double>(Clock::now() - began).count();
    }
    state.counters["exact_after_s"] = exactAfter;
    state.counters["presentations"] = double(presentations);
    state.counters["worst_presentation_ms"] = worstMs;
    state.SetLabel(std::to_string(state.range(0)) + " s stall");
}

}  // namespace

BENCHMARK(CatchUp)->Arg(1)->Arg(10)->Arg(60)->Arg(3600)->Iterations(1)->Unit(benchmark::kMillisecond);
