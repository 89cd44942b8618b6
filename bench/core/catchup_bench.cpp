// Catching up after a stall, our own code with GL costing next to nothing: the show stands in the
// fireworks (the dearest steps), the process stands still for a while, and presentations follow
// one another as fast as they come, the clock running on in real time meanwhile. Measured: the
// time until the show is exact again (no step behind), the presentations it took, and the
// longest one. A real GL adds its drawn frame (2–7 ms on llvmpipe) to each presentation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench_show.h"
#include "platform/time.h"
#include "shell/democlock.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t stallFrom = 3000;

// The virtual time of day `us` microseconds after the song's start.
void at(long long us) { setVirtualTime(benchSongStart + long(us / 1000000), long(us % 1000000)); }

void CatchUp(benchmark::State &state) {
    const long long gapUs = state.range(0) * 1000000LL;
    double exactAfter = 0, worstMs = 0;
    long presentations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshBenchShow();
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
