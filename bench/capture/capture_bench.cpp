// Capture throughput of the real program, and the choice of x264 settings. Under the current X
// display or, with none, the private Xvfb the program starts itself. Each capture benchmark runs
// the program once over the whole show at 50 frames per second (minutes each); frames per
// second, times real time and the load average at the end are reported as counters.
//   RunOnly         every frame run with rasterisation discarded, one frame written: the
//                   show's own cost, as a capture pays it before --from
//   PngFolder       every frame drawn, read back and written as PNG, with the song as WAV
//   Mp4/<quality>   every frame drawn and piped to ffmpeg (H.264 + AAC) as it goes
//   Mp4Pipelined    the same at the default quality read back through copies on GL's side
//   Mp4Cores/<n>    the default MP4 on n cores only (taskset), to see how it scales
//   Mp4Hd/<msaa>    1440×1080 to MP4, without and with 4× multisampling
//   Preset/<preset>/<crf>  ffmpeg alone encoding 60 s of the show's frames (150 s to 210 s,
//                   raw YUV 4:2:0 as the capture pipes them) with that x264 preset and rate factor:
//                   seconds, megabytes, and SSIM against a lossless encode of the same frames
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string program = std::string(CORVALIS_RUN_DIR) + "/corvalis";
const std::string work = (fs::temp_directory_path() / "corvalis-capture-bench").string();
constexpr long wholeShowFrames = 15781;  // 0 … 315.6 s at 50 fps
const char *qualities[] = {"fast", "small", "archive"};

// Runs the command line and returns the seconds it took; stops the benchmark when it fails.
double timed(benchmark::State &state, const std::string &command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

void report(benchmark::State &state, double seconds, long frames) {
    state.SetIterationTime(seconds);
    state.counters["frames"] = double(frames);
    state.counters["fps"] = frames / seconds;
    state.counters["realtime_x"] = frames / 50.0 / seconds;  // how many times faster than the show
    state.counters["load"] = loadAverage();
}

// One whole-show capture with the given options to out (inside the work folder).
void capture(benchmark::State &state, const std::string &out, const std::string &options, const std::string &prefix = "") {
    fs::create_directories(work);
    for (auto _ : state) {
        fs::remove_all(work + "/" + out);
        double s = timed(state, prefix + program + " --capture " + work + "/" + out + " " + options + " 2>/dev/null");
        report(state, s, wholeShowFrames);
        if (fs::is_regular_file(work + "/" + out)) state.counters["MB"] = double(fs::file_size(work + "/" + out)) / 1e6;
    }
}

void RunOnly(benchmark::State &state) { capture(state, "last", "--pick-frames " + std::to_string(wholeShowFrames - 1)); }
void PngFolder(benchmark::State &state) { capture(state, "png", ""); }
void Mp4(benchmark::State &state) { capture(state, "show.mp4", std::string("--quality ") + qualities[state.range(0)]); }
void Mp4Pipelined(benchmark::State &state) { capture(state, "pipelined.mp4", "", "CORVALIS_CAPTURE_PIPELINE=1 "); }
void Mp4Cores(benchmark::State &state) {
    capture(state, "cores.mp4", "", "taskset -c 0-" + std::to_string(state.range(0) - 1) + " ");
}
void Mp4Hd(benchmark::State &state) { capture(state, "hd.mp4", "--size 1440x1080 --msaa " + std::to_string(state.range(0))); }

// The 60 s of raw frames and their lossless encode, made once.
bool presetSource() {
    const std::string raw = work + "/sixty.yuv";
    if (fs::exists(work + "/lossless.mkv")) return true;
    fs::create_directories(work);
    std::string frames = work + "/sixty";
    return std::system((program + " --capture " + frames + " --overwrite --from 150 --to 210 2>/dev/null").c_str()) == 0 &&
           std::system(("ffmpeg -loglevel error -nostdin -y -framerate 50 -start_number 7500 -i " + frames +
                        "/frame-%06d.png -f rawvideo -pix_fmt yuv420p " + raw).c_str()) == 0 &&
           std::system(("ffmpeg -loglevel error -nostdin -y -f rawvideo -pixel_format yuv420p -video_size 640x480 "
                        "-framerate 50 -i " + raw + " -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p " + work +
                        "/lossless.mkv").c_str()) == 0;
}

void Preset(benchmark::State &state, const char *preset, int crf) {
    if (!presetSource()) {
        state.SkipWithError("cannot capture the 60 s of frames");
        return;
    }
    const std::string out = work + "/preset.mp4";
    for (auto _ : state) {
        double s = timed(state, "ffmpeg -loglevel error -nostdin -y -f rawvideo -pixel_format yuv420p -video_size 640x480 "
                                "-framerate 50 -i " + work + "/sixty.yuv -c:v libx264 -preset " + preset + " -crf " +
                                    std::to_string(crf) + " -pix_fmt yuv420p " + out);
        report(state, s, 3000);
        state.counters["MB"] = double(fs::file_size(out)) / 1e6;
        std::string ssim;
        if (FILE *p = popen(("ffmpeg -nostdin -i " + out + " -i " + work +
                             "/lossless.mkv -lavfi ssim -f null - 2>&1 | grep -o 'All:[0-9.]*' | tail -1").c_str(), "r")) {
            char line[64] = "";
            if (std::fgets(line, sizeof line, p)) ssim = line;
            pclose(p);
        }
        state.counters["SSIM"] = ssim.size() > 4 ? std::atof(ssim.c_str() + 4) : 0;
    }
}

}  // namespace

BENCHMARK(RunOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PngFolder)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4Pipelined)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4Cores)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4Hd)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, ultrafast_16, "ultrafast", 16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, ultrafast_18, "ultrafast", 18)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, superfast_16, "superfast", 16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, veryfast_16, "veryfast", 16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, medium_16, "medium", 16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Preset, slow_14, "slow", 14)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
