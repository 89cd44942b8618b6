// Seeking, our own code with GL costing next to nothing: the whole show run from its start with
// every step's pixels skipped (a seek with no snapshot yet), a seek to a moment the kept
// snapshots cover, and a frame step forward and back.
#include <benchmark/benchmark.h>

#include "bench_show.h"
#include "shell/seek.h"
#include "shell/steps.h"

namespace {

constexpr int32_t showEnd = 31561;  // 315.61 s: the closing text has scrolled by once


void WholeShowFromNothing(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshBenchShow();
        state.ResumeTiming();
        runShowSteps(showEnd, true);
    }
    state.counters["steps"] = showEnd + 1;
}

// Seeks back and forth across the show once its snapshots are kept.
void SeekCovered(benchmark::State &state) {
    freshBenchShow();
    runShowSteps(showEnd, false);
    const int32_t targets[] = {12800, 3600, 21500, 750, 17600, 5001, 30000, 9999};
    size_t i = 0;
    for (auto _ : state) seekShow(targets[i++ % (sizeof targets / sizeof targets[0])]);
}

void FrameStep(benchmark::State &state) {
    freshBenchShow();
    runShowSteps(3650, false);  // the fireworks, the dearest steps
    int direction = state.range(0);
    for (auto _ : state) {
        seekShow(lastShowStep() + direction);
        if (direction < 0 && lastShowStep() < 3560) {
            state.PauseTiming();
            seekShow(3650);
            state.ResumeTiming();
        }
    }
    state.SetLabel(direction > 0 ? "forward" : "back");
}

}  // namespace

BENCHMARK(WholeShowFromNothing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SeekCovered)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameStep)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);
