// The turn of read-back frames into YUV 4:2:0 on the video's writer thread, per frame size:
// it runs once for every frame a video capture writes, beside the drawing and the encoder.
#include <benchmark/benchmark.h>

#include <vector>

#include "capture/yuv.h"

namespace {

void RgbaToYuv420(benchmark::State &state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<unsigned char> rgba(size_t(width) * height * 4), yuv(yuv420Bytes(width, height));
    // A frame of varied colour, so that no branch or clamp is always taken one way.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    for (auto _ : state) {
        rgbaToYuv420(rgba.data(), width, height, yuvMatrixFor(height), yuv.data());
        benchmark::DoNotOptimize(yuv.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(RgbaToYuv420)->Args({640, 480})->Args({1440, 1080})->Args({2880, 2160})->Unit(benchmark::kMicrosecond);
