// Golden frames: one capture run of the real program writes a frame at each of twelve moments
// of the show (each effect, the two flashes, the closing scroller), and each is compared with
// its committed reference within a small tolerance, since Mesa's llvmpipe may round a little
// differently from version to version. A failure names the frame and says by how much it
// differs, and keeps the captured frame beside the report.
//
// One run with a list of frames (--pick-frames) instead of one --from/--to run per moment: every
// capture runs the show from its start, so twelve runs would cost twelve times the show up to
// each moment; one run costs the show once, up to the last moment.
//
// The references are the show as made, one frame per centisecond: a 100 fps capture without
// the batching layer. The show steps once per centisecond at any capture rate, so captures at
// 50 and 60 fps must give the same frames at the same moments (here without the layer they come
// out identical, mean difference 0), and so must the batching layer (CORVALIS_GL_BATCH=1), within
// the rounding of the model-view product on the CPU.
//
// CORVALIS_UPDATE_GOLDEN=1 makes the test write the references (from the 100 fps run) and
// docs/show.png, the contact sheet of the twelve frames, instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

#include "capture/png.h"

namespace fs = std::filesystem;

namespace {

struct Moment {
    long centisecond;  // of show time: the frame number at 100 fps
    const char *what;
};

// Each falls on a frame at 50 and at 60 fps too (a multiple of 5 centiseconds).
constexpr Moment moments[] = {
    {200, "title"},           {450, "title-fading"},   {1250, "wheel-texts"},  {2100, "stars-and-wheel"},
    {3600, "fireworks"},      {6000, "sine-scroller"}, {10600, "greetings"},   {13200, "credits"},
    {17600, "stroke-logo"},   {19960, "flash-a"},      {20160, "flash-b"},     {21500, "closing-scroller"},
};

// The frame that shows the moment in a capture at fps.
long frameAt(const Moment &m, int fps) { return m.centisecond * fps / 100; }

// Tolerances: the mean difference per channel, and the share of pixels whose largest channel
// difference exceeds bigDifference.
constexpr double meanTolerance = 1.5;
constexpr int bigDifference = 48;
constexpr double bigShareTolerance = 0.01;

std::string referenceName(const Moment &m) {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06ld-%s.png", m.centisecond, m.what);
    return name;
}

std::string capturedName(long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return name;
}

struct Picture {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
};

Picture load(const std::string &path) {
    Picture p;
    if (!readPng(path, &p.rgb, &p.width, &p.height)) return Picture{};
    return p;
}

// The twelve frames at a quarter of their area each, four to a row, on black with gaps.
void writeContactSheet(const std::vector<Picture> &frames, const std::string &path) {
    constexpr int cellW = 256, cellH = 192, gap = 4, columns = 4;
    const int rows = int(frames.size() + columns - 1) / columns;
    const int width = columns * cellW + (columns + 1) * gap, height = rows * cellH + (rows + 1) * gap;
    std::vector<unsigned char> sheet(size_t(width) * height * 3, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Picture &f = frames[i];
        int x0 = gap + int(i % columns) * (cellW + gap), y0 = gap + int(i / columns) * (cellH + gap);
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                // Box filter over the 2.5 × 2.5 source pixels of the cell pixel.
                double sum[3] = {0, 0, 0}, weight = 0;
                double sx0 = x * 2.5, sy0 = y * 2.5;
                for (int sy = int(sy0); sy < sy0 + 2.5 && sy < f.height; ++sy)
                    for (int sx = int(sx0); sx < sx0 + 2.5 && sx < f.width; ++sx) {
                        double w = (std::min(sx0 + 2.5, sx + 1.0) - std::max(sx0, double(sx))) *
                                   (std::min(sy0 + 2.5, sy + 1.0) - std::max(sy0, double(sy)));
                        for (int c = 0; c < 3; ++c) sum[c] += w * f.rgb[(size_t(sy) * f.width + sx) * 3 + c];
                        weight += w;
                    }
                for (int c = 0; c < 3; ++c)
                    sheet[(size_t(y0 + y) * width + x0 + x) * 3 + c] = (unsigned char)(sum[c] / weight + 0.5);
            }
    }
    std::string error;
    ASSERT_TRUE(writePng(path, sheet.data(), width, height, &error)) << error;
}

// One capture run: at a frame rate, with the batching layer or without it.
struct Run {
    const char *name;
    int fps;
    const char *batch;  // the value of CORVALIS_GL_BATCH
};

// The run the references come from.
bool isReferenceRun(const Run &r) { return r.fps == 100 && std::string(r.batch) == "0"; }

struct Golden : ::testing::TestWithParam<Run> {};

TEST_P(Golden, TwelveMomentsOfTheShowMatchTheirReferences) {
    std::string pattern = (fs::temp_directory_path() / "corvalis-golden-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const std::string folder = name.data(), out = folder + "/frames";
    std::error_code ec;
    std::string list;
    const int fps = GetParam().fps;
    for (const Moment &m : moments) {
        ASSERT_EQ(m.centisecond * fps % 100, 0) << m.what << " falls between two frames at " << fps << " fps";
        list += (list.empty() ? "" : ",") + std::to_string(frameAt(m, fps));
    }
    const bool update = std::getenv("CORVALIS_UPDATE_GOLDEN") != nullptr;
    if (update && !isReferenceRun(GetParam())) GTEST_SKIP() << "references come from the 100 fps run without the layer";
    std::string command = std::string("CORVALIS_GL_BATCH=") + GetParam().batch + " '" + CORVALIS_RUN_DIR +
                          "/corvalis' --capture '" + out + "' --fps " + std::to_string(fps) + " --pick-frames " + list +
                          " 2>'" + folder + "/capture.log'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "capture failed; see " << folder << "/capture.log";

    const std::string references = std::string(CORVALIS_SOURCE_DIR) + "/tests/golden";
    std::vector<Picture> captured;
    for (const Moment &m : moments) {
        std::string shot = out + "/" + capturedName(frameAt(m, fps));
        Picture got = load(shot);
        ASSERT_EQ(got.width, 640) << shot;
        ASSERT_EQ(got.height, 480) << shot;
        captured.push_back(got);
        if (update) {
            fs::copy_file(shot, references + "/" + referenceName(m), fs::copy_options::overwrite_existing);
            continue;
        }
        Picture want = load(references + "/" + referenceName(m));
        ASSERT_EQ(want.rgb.size(), got.rgb.size()) << "no reference " << referenceName(m);
        double sum = 0;
        long big = 0;
        for (size_t p = 0; p < got.rgb.size(); p += 3) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(int(got.rgb[p + c]) - int(want.rgb[p + c]));
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > bigDifference) ++big;
        }
        double mean = sum / double(got.rgb.size()), share = double(big) / double(got.rgb.size() / 3);
        std::printf("%3d fps frame %5ld %-16s mean difference %.4f, %.4f%% of pixels off by more than %d\n", fps,
                    frameAt(m, fps), m.what, mean, share * 100, bigDifference);
        EXPECT_TRUE(mean <= meanTolerance && share <= bigShareTolerance)
            << fps << " fps frame " << frameAt(m, fps) << " (" << m.centisecond / 100.0 << " s, " << m.what
            << ") differs from its reference: mean difference " << mean << " per channel, " << share * 100
            << "% of pixels off by more than " << bigDifference << " (tolerances " << meanTolerance << " and "
            << bigShareTolerance * 100 << "%); captured frame: " << shot;
    }
    if (update) writeContactSheet(captured, std::string(CORVALIS_SOURCE_DIR) + "/docs/show.png");
    if (!HasFailure()) fs::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden,
                         ::testing::Values(Run{"Unbatched100fps", 100, "0"}, Run{"Unbatched50fps", 50, "0"},
                                           Run{"Batched50fps", 50, "1"}, Run{"Batched60fps", 60, "1"}),
                         [](const ::testing::TestParamInfo<Run> &info) { return std::string(info.param.name); });

}  // namespace
