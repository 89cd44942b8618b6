// The real program's command line and capture: --help, --version and a bad option; two
// captures of the same two seconds give the same bytes, one of them with no display at all,
// and so do two videos; the song is exactly as long as the frames and sample-exact to them;
// frames before --from are run, not written, and leave the show exactly where drawing them
// would; a video has its frames, its sound and its colour tags. Captures at other sizes:
// 1440×1080 is the golden frames drawn larger, 1920×1080 has its bars where they belong, the
// pipelined path writes the same bytes as the plain one; sizes the program, the GL or the
// memory refuse write nothing. The output place: an earlier capture's frames are refused
// unless --overwrite replaces them, a missing or read-only folder is refused. A full disk,
// Ctrl-C once or twice and SIGTERM keep whole frames and an earlier video, leave no temporary
// file and no process behind; Ctrl-C while the display starts is an interruption. A window
// drawn larger (--scale) still takes the exact 640×480 screenshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "program_run.h"
#include "capture/png.h"
#include "capture/video.h"

namespace fs = std::filesystem;

namespace {

const std::string program = std::string(CORVALIS_RUN_DIR) + "/corvalis";

std::string bytesOf(const std::string &path) { return fileText(path); }

// Little-endian 32-bit field of a file's bytes.
uint32_t le32(const std::string &b, size_t at) {
    return uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
           uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24;
}

// Sorted names of the files in a folder.
std::vector<std::string> filesIn(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct CaptureTest : ::testing::Test {
    std::string work = freshFolder("corvalis-capture-");
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    ProgramResult capture(const std::string &out, std::vector<std::string> args, std::vector<std::string> unset = {}) {
        args.insert(args.begin(), {"--capture", out});
        return runProgram(program, args, CORVALIS_RUN_DIR, {}, unset);
    }
};

TEST(CommandLine, HelpVersionAndABadOption) {
    ProgramResult help = runProgram(program, {"--help"}, CORVALIS_RUN_DIR);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: corvalis [OPTION]...\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--capture OUT"), std::string::npos);
    EXPECT_EQ(help.err, "");

    ProgramResult version = runProgram(program, {"--version"}, CORVALIS_RUN_DIR);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("corvalis 1.0\n", 0), 0u) << version.out;

    ProgramResult bad = runProgram(program, {"--windowed"}, CORVALIS_RUN_DIR);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "corvalis: unrecognized option '--windowed'\nTry 'corvalis --help' for more information.\n");

    ProgramResult rate = runProgram(program, {"--capture", "x", "--fps", "7"}, CORVALIS_RUN_DIR);
    EXPECT_EQ(rate.status, 2);
    EXPECT_NE(rate.err.find("invalid frame rate '7'"), std::string::npos) << rate.err;
}

TEST_F(CaptureTest, TwoCapturesOfTwoSecondsGiveTheSameBytesWithOrWithoutADisplay) {
    ProgramResult a = capture(work + "/a", {"--to", "2"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.err.find("Captured 100 frames at 50 fps"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("100/100 frames"), std::string::npos) << "progress bar";
    // The second one headless: it starts its own X server.
    ProgramResult b = capture(work + "/b", {"--to", "2"}, {"DISPLAY"});
    ASSERT_EQ(b.status, 0) << b.err;

    std::vector<std::string> names = filesIn(work + "/a");
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names.front(), "frame-000000.png");
    EXPECT_EQ(names[99], "frame-000099.png");
    EXPECT_EQ(names.back(), "song.wav");
    EXPECT_EQ(filesIn(work + "/b"), names);
    for (const auto &name : names)
        EXPECT_TRUE(bytesOf(work + "/a/" + name) == bytesOf(work + "/b/" + name)) << name << " differs";

    // The frames are the show: the title picture at full brightness.
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(work + "/a/frame-000050.png", &rgb, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    Picture title = readPicture(std::string(CORVALIS_SOURCE_DIR) + "/data/gfx/veldoran_dpdp7.pbm");
    ASSERT_EQ(title.rgb.size(), rgb.size());
    double diff = 0;
    for (size_t i = 0; i < rgb.size(); ++i) diff += std::abs(int(rgb[i]) - int(title.rgb[i]));
    EXPECT_LT(diff / double(rgb.size()), 2.0) << "mean difference per channel from the title picture";

    // Two seconds of sound, 960 samples a frame, 16-bit stereo at 48 kHz.
    std::string wav = bytesOf(work + "/a/song.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 24), 48000u);
    EXPECT_EQ(le32(wav, 40), 100u * 960 * 4);
    EXPECT_EQ(wav.size(), 44u + 100 * 960 * 4);
}

TEST_F(CaptureTest, TheSongIsExactlyAsLongAsTheFramesAndSampleExactToThem) {
    ProgramResult whole = capture(work + "/whole", {"--to", "2"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // At 24 fps from 1.3 s to 2.05 s: frames 32 … 49 (18 frames, 2000 samples each).
    ProgramResult part = capture(work + "/part", {"--fps", "24", "--from", "1.3", "--to", "2.05"});
    ASSERT_EQ(part.status, 0) << part.err;
    std::vector<std::string> names = filesIn(work + "/part");
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), "frame-000032.png");
    EXPECT_EQ(names[17], "frame-000049.png");
    std::string a = bytesOf(work + "/whole/song.wav"), b = bytesOf(work + "/part/song.wav");
    ASSERT_EQ(le32(b, 40), 18u * 2000 * 4);
    ASSERT_EQ(b.size(), 44u + 18 * 2000 * 4);
    // Frame 32 at 24 fps starts at sample 64000: the same samples as the capture from 0 has there.
    size_t overlap = (96000 - 64000) * 4;
    EXPECT_TRUE(std::memcmp(a.data() + 44 + 64000 * 4, b.data() + 44, overlap) == 0)
        << "the song of a capture from --from is not the song at that point";
    bool sound = false;
    for (size_t i = 44; i < b.size() && !sound; ++i) sound = b[i] != 0;
    EXPECT_TRUE(sound) << "the song is silent";
}

TEST_F(CaptureTest, FramesBeforeFromAreRunAndLeaveTheShowAsDrawingThemWould) {
    // At 5 fps the fireworks begin at frame 132 (26.4 s); frame 135 holds four frames of them,
    // after stars, wheel texts and the title. Drawn all the way, and run but not written.
    ProgramResult drawn = capture(work + "/drawn", {"--fps", "5", "--to", "27.2"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ProgramResult run = capture(work + "/run", {"--fps", "5", "--from", "27", "--to", "27.2"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(filesIn(work + "/run"), (std::vector<std::string>{"frame-000135.png", "song.wav"}));
    EXPECT_TRUE(bytesOf(work + "/drawn/frame-000135.png") == bytesOf(work + "/run/frame-000135.png"));
    std::vector<unsigned char> rgb;
    int w, h;
    ASSERT_TRUE(readPng(work + "/run/frame-000135.png", &rgb, &w, &h));
    long warm = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (rgb[i] > 25 && rgb[i] > rgb[i + 2] + 10) ++warm;
    EXPECT_GT(warm, 100) << "the first fireworks' faint warm sparks are there";
}

TEST_F(CaptureTest, WithoutFfmpegAVideoIsRefusedBeforeAnyWork) {
    fs::create_directory(work + "/tmp");
    for (const char *name : {"x.mkv", "x.mp4"}) {
        ProgramResult r = runProgram(program, {"--capture", work + "/" + name, "--to", "1"}, CORVALIS_RUN_DIR,
                                     {"PATH=" + work, "TMPDIR=" + work + "/tmp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "corvalis: capture failed: ffmpeg is not on PATH (Debian package ffmpeg); capture to a "
                         "folder of PNG frames instead\n");
        EXPECT_FALSE(fs::exists(work + "/" + name));
    }
    EXPECT_TRUE(fs::is_empty(work + "/tmp")) << "a song left behind";
}

// --- Sizes ---------------------------------------------------------------------------------

Picture loadPng(const std::string &path) {
    Picture p;
    if (!readPng(path, &p.rgb, &p.width, &p.height)) return Picture{};
    return p;
}

// A box-filtered reduction to width × height (each output pixel the mean of the source area it
// covers, fractional edges weighted).
Picture downscale(const Picture &from, int width, int height) {
    Picture to;
    to.width = width;
    to.height = height;
    to.rgb.resize(size_t(width) * height * 3);
    const double sx = double(from.width) / width, sy = double(from.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int v = int(y * sy); v < (y + 1) * sy && v < from.height; ++v)
                for (int u = int(x * sx); u < (x + 1) * sx && u < from.width; ++u) {
                    double w = (std::min((x + 1) * sx, u + 1.0) - std::max(x * sx, double(u))) *
                               (std::min((y + 1) * sy, v + 1.0) - std::max(y * sy, double(v)));
                    for (int c = 0; c < 3; ++c) sum[c] += w * from.at(u, v)[c];
                    weight += w;
                }
            for (int c = 0; c < 3; ++c) to.rgb[(size_t(y) * width + x) * 3 + c] = (unsigned char)(sum[c] / weight + 0.5);
        }
    return to;
}

// Mean difference per channel of b shifted by (dx, dy) against a, over the pixels both cover.
double meanDifference(const Picture &a, const Picture &b, int dx = 0, int dy = 0) {
    double sum = 0;
    long n = 0;
    for (int y = std::max(0, dy); y < a.height && y - dy < b.height; ++y)
        for (int x = std::max(0, dx); x < a.width && x - dx < b.width; ++x) {
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x - dx, y - dy)[c]));
            n += 3;
        }
    return n ? sum / double(n) : 1e9;
}

TEST_F(CaptureTest, AVideoHasItsFramesItsSoundAndTheGoldenPictureUpright) {
    if (!commandOutput("command -v ffprobe").size()) GTEST_SKIP() << "no ffprobe";
    std::string out = work + "/show.mp4";
    ProgramResult r = capture(out, {"--fps", "50", "--from", "1.5", "--to", "2.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string frames = commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                       "stream=nb_read_frames,width,height -of csv=p=0 '" + out + "'");
    EXPECT_EQ(frames, "640,480,50\n");
    std::string audio = commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels "
                                      "-of csv=p=0 '" + out + "'");
    EXPECT_EQ(audio, "48000,2\n");
    EXPECT_FALSE(fs::exists(out + ".wav"));
    // The file names the weights its YUV was made with, those of standard-definition video,
    // and its chroma at the centre of each 2 x 2 block, where the conversion takes it from.
    std::string colour = commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=color_range,color_space,color_primaries,chroma_location -of csv=p=0 '" +
                                       out + "'");
    EXPECT_EQ(colour, "tv,smpte170m,smpte170m,center\n");
    // Frame 25 is 2.00 s, a golden moment: decoded, it is the golden frame as lossy video
    // keeps it, upright and in its colours (a picture upside down, or with red and blue
    // swapped, is far outside the bound).
    // Raw bytes: a PNG from ffmpeg would carry the file's transfer curve as a gamma for the
    // reader to apply.
    commandOutput("ffmpeg -v error -nostdin -y -i '" + out + "' -vf 'select=eq(n\\,25)' -frames:v 1 -f rawvideo "
                  "-pix_fmt rgb24 '" + work + "/decoded.rgb'");
    Picture decoded;
    decoded.width = 640;
    decoded.height = 480;
    const std::string raw = bytesOf(work + "/decoded.rgb");
    decoded.rgb.assign(raw.begin(), raw.end());
    ASSERT_EQ(decoded.rgb.size(), 640u * 480 * 3);
    Picture golden = loadPng(std::string(CORVALIS_SOURCE_DIR) + "/tests/golden/frame-000200-title.png");
    ASSERT_EQ(golden.width, 640);
    Picture flipped = golden, swapped = golden;
    for (int y = 0; y < 480; ++y) std::memcpy(&flipped.rgb[size_t(y) * 1920], golden.at(0, 479 - y), 1920);
    for (size_t i = 0; i < swapped.rgb.size(); i += 3) std::swap(swapped.rgb[i], swapped.rgb[i + 2]);
    // Lossy H.264 and 4:2:0 chroma leave about 2 levels on this detailed picture.
    const double bound = 3, same = meanDifference(golden, decoded);
    EXPECT_LT(same, bound);
    EXPECT_GT(meanDifference(flipped, decoded), bound) << "the bound would let an upside-down picture pass";
    EXPECT_GT(meanDifference(swapped, decoded), bound) << "the bound would let swapped colours pass";
    std::printf("decoded 2.00 s: mean difference %.2f from its golden frame; upside down %.2f, red and blue "
                "swapped %.2f\n", same, meanDifference(flipped, decoded), meanDifference(swapped, decoded));
}

TEST_F(CaptureTest, AnHdVideoIsMadeAndTaggedWithTheHdWeights) {
    if (!commandOutput("command -v ffprobe").size()) GTEST_SKIP() << "no ffprobe";
    std::string out = work + "/hd.mkv";
    ProgramResult r = capture(out, {"--size", "1440x1080", "--from", "36", "--to", "36.2"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string video = commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=width,height,nb_read_frames,color_range,color_space,color_primaries,"
                                      "color_transfer,chroma_location -of csv=p=0 '" + out + "'");
    EXPECT_EQ(video, "1440,1080,tv,bt709,bt709,bt709,center,10\n");
}

TEST_F(CaptureTest, TwoVideoCapturesOfTheSameSpanGiveTheSameBytes) {
    for (const char *kind : {"mkv", "mp4"}) {
        const std::string a = work + "/a." + kind, b = work + "/b." + kind;
        for (const std::string &out : {a, b}) {
            ProgramResult r = capture(out, {"--from", "36", "--to", "36.5"});
            ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
        }
        const std::string first = bytesOf(a), second = bytesOf(b);
        ASSERT_GT(first.size(), 10000u) << kind;
        EXPECT_TRUE(first == second) << "two ." << kind << " captures differ at byte "
                                     << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first -
                                            first.begin();
    }
}

TEST_F(CaptureTest, A1440x1080CaptureIsTheGoldenFramesDrawnLarger) {
    // Golden moments (centiseconds; frame numbers at 100 fps) with fine detail: the title, the
    // stars with the wheel, the fireworks, the sine scroller.
    const std::vector<std::pair<long, std::string>> moments = {
        {200, "title"}, {2100, "stars-and-wheel"}, {3600, "fireworks"}, {6000, "sine-scroller"}};
    std::string list;
    for (const auto &m : moments) list += (list.empty() ? "" : ",") + std::to_string(m.first);
    ProgramResult r = capture(work + "/hd", {"--size", "1440x1080", "--fps", "100", "--pick-frames", list}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto &m : moments) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%06ld", m.first);
        Picture hd = loadPng(work + "/hd" + name + ".png");
        ASSERT_EQ(hd.width, 1440);
        ASSERT_EQ(hd.height, 1080);
        Picture golden = loadPng(std::string(CORVALIS_SOURCE_DIR) + "/tests/golden" + name + "-" + m.second + ".png");
        ASSERT_EQ(golden.width, 640) << m.second;
        Picture small = downscale(hd, 640, 480);
        // Drawn natively, edges and sparks fall on other pixels than in the small frame, so the
        // bound is loose; a picture shifted by a few pixels, or drawn at the wrong scale (the
        // small frame's corner enlarged), is far outside it.
        const double bound = 2.5;
        double same = meanDifference(golden, small);
        EXPECT_LT(same, bound) << m.second;
        Picture corner;
        corner.width = 640;
        corner.height = 480;
        corner.rgb.resize(size_t(640) * 480 * 3);
        for (int y = 0; y < 480; ++y)  // the top left 640×480 of the large frame: no scaling at all
            std::memcpy(&corner.rgb[size_t(y) * 1920], hd.at(0, y), 1920);
        for (const auto &shift : std::vector<std::pair<int, int>>{{4, 0}, {0, 4}})
            EXPECT_GT(meanDifference(golden, small, shift.first, shift.second), bound)
                << m.second << ": the bound would let a shifted picture pass";
        EXPECT_GT(meanDifference(golden, corner), bound) << m.second << ": the bound would let an unscaled crop pass";
        std::printf("%-16s mean difference %.2f of the downscaled 1440x1080 frame from its golden frame; shifted "
                    "4 px %.2f, unscaled %.2f\n",
                    m.second.c_str(), same, meanDifference(golden, small, 4, 0), meanDifference(golden, corner));
    }
}

TEST_F(CaptureTest, A1920x1080CaptureHasThePictureBetweenBlackBars) {
    // The title fills the whole 4:3 picture: 1440×1080 in the middle, 240 black columns each side.
    ProgramResult r = capture(work + "/wide", {"--size", "1920x1080", "--fps", "100", "--pick-frames", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p = loadPng(work + "/wide/frame-000200.png");
    ASSERT_EQ(p.width, 1920);
    ASSERT_EQ(p.height, 1080);
    long litInBars = 0, litColumns = 0;
    for (int x = 0; x < 1920; ++x) {
        bool bar = x < 240 || x >= 1680, lit = false;
        for (int y = 0; y < 1080; ++y) {
            const unsigned char *px = p.at(x, y);
            bool on = px[0] > 8 || px[1] > 8 || px[2] > 8;
            if (bar && on) ++litInBars;
            lit = lit || on;
        }
        if (!bar && lit) ++litColumns;
    }
    EXPECT_EQ(litInBars, 0) << "pixels in the bars";
    EXPECT_EQ(litColumns, 1440) << "the picture reaches both bars";
}

TEST_F(CaptureTest, ThePipelinedPathWritesTheSameBytesAsThePlainOne) {
    // A second of fireworks at 640×480, and a moment at 1440×1080 multisampled.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--from", "36", "--to", "37"},
                                                  std::vector<std::string>{"--size", "1440x1080", "--msaa", "4",
                                                                           "--from", "36", "--to", "36.1"}}) {
        for (auto [path, pipelined] : {std::pair<const char *, const char *>{"plain", "0"}, {"pipelined", "1"}}) {
            std::error_code ec;
            fs::remove_all(work + "/" + path, ec);
            std::vector<std::string> all = {"--capture", work + "/" + path};
            all.insert(all.end(), args.begin(), args.end());
            ProgramResult r =
                runProgram(program, all, CORVALIS_RUN_DIR, {std::string("CORVALIS_CAPTURE_PIPELINE=") + pipelined});
            ASSERT_EQ(r.status, 0) << path << ": " << r.err;
        }
        std::vector<std::string> names = filesIn(work + "/pipelined");
        ASSERT_GE(names.size(), 6u);
        EXPECT_EQ(filesIn(work + "/plain"), names);
        for (const auto &name : names)
            EXPECT_TRUE(bytesOf(work + "/pipelined/" + name) == bytesOf(work + "/plain/" + name)) << name << " differs";
    }
}

struct RefusedCase {
    std::vector<std::string> args;
    std::string error;
};

class RefusedSize : public CaptureTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSize, OneLineStatusTwoAndNothingWritten) {
    for (const char *out : {"/frames", "/show.mp4"}) {
        std::vector<std::string> args = GetParam().args;
        args.insert(args.begin(), {"--capture", work + out, "--to", "1"});
        ProgramResult r = runProgram(program, args, CORVALIS_RUN_DIR, {"TMPDIR=" + work});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("corvalis: "), 0u) << r.err;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one line (and the --help hint): " << r.err;
        EXPECT_TRUE(fs::is_empty(work)) << "something was written for " << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RefusedSize,
    ::testing::Values(RefusedCase{{"--size", "hd"}, "invalid size 'hd'"},
                      RefusedCase{{"--size", "0x1080"}, "must be even and not zero"},
                      RefusedCase{{"--size", "1441x1081"}, "must be even and not zero"},
                      // Above what Mesa's renderbuffers take (16384): only the GL can say.
                      RefusedCase{{"--size", "20000x15000"}, "this GL draws at most"},
                      RefusedCase{{"--msaa", "16"}, "this GL offers at most"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// A machine with little memory, stood for by a limit on the program's data (ulimit -d, 1.2 GiB;
// the capture takes about 100 MB before its frame). 16384x16384 needs a 2 GiB frame in the GL,
// which cannot make it; the 512 MiB frame of 8192x8192 fits, the frames in flight to the
// writers beside it would not. Both are refused like a size the GL does not draw at all.
class RefusedMemory : public CaptureTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMemory, OneLineStatusTwoAndNothingWritten) {
    for (const char *out : {"/frames", "/show.mp4"}) {
        std::vector<std::string> args = {"--data=" + std::to_string(1200L << 20), program, "--capture", work + out,
                                         "--to", "1"};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        ProgramResult r = runProgram("/usr/bin/prlimit", args, CORVALIS_RUN_DIR, {"TMPDIR=" + work});
        EXPECT_EQ(r.status, 2) << out << ": " << r.err;
        EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("corvalis: "), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        EXPECT_TRUE(fs::is_empty(work)) << "something was written for " << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RefusedMemory,
    ::testing::Values(RefusedCase{{"--size", "16384x16384"}, "invalid size '16384x16384' for '--size': this GL could not"},
                      RefusedCase{{"--size", "8192x8192"}, "invalid size '8192x8192' for '--size': a capture at that "
                                                           "size needs about"}),
    [](const auto &info) { return info.index == 0 ? std::string("TheGLsFrame") : std::string("TheWritersFrames"); });

// --- The output place ----------------------------------------------------------------------

TEST_F(CaptureTest, AFolderWithAnEarlierCapturesFramesIsRefusedUnlessOverwriteReplacesThem) {
    const std::string out = work + "/frames";
    ASSERT_EQ(capture(out, {"--to", "0.2"}).status, 0);
    const std::vector<std::string> earlier = filesIn(out);
    ASSERT_EQ(earlier.size(), 11u);
    const std::string earlierSong = bytesOf(out + "/song.wav");

    ProgramResult again = capture(out, {"--to", "0.1"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "corvalis: capture failed: the folder " + out +
                             " holds the frames of an earlier capture; --overwrite replaces them\n");
    EXPECT_EQ(filesIn(out), earlier);
    EXPECT_TRUE(bytesOf(out + "/song.wav") == earlierSong) << "the earlier song was touched";

    // Replaced: only the new capture's five frames, none of the earlier ten beside them.
    for (const char *overwrite : {"--overwrite", "-y"}) {
        ProgramResult replaced = capture(out, {"--to", "0.1", overwrite});
        ASSERT_EQ(replaced.status, 0) << replaced.err;
        std::vector<std::string> names = filesIn(out);
        EXPECT_EQ(names, (std::vector<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png",
                                                   "frame-000003.png", "frame-000004.png", "song.wav"}))
            << overwrite;
        EXPECT_EQ(le32(bytesOf(out + "/song.wav"), 40), 5u * 960 * 4);
    }
}

// A folder that refuses files for a test: read-only for anyone but root, and for root a
// read-only bind mount of itself (undone by the caller). "" when it could be made, else why not.
std::string makeReadOnly(const std::string &folder) {
    if (geteuid() != 0) return chmod(folder.c_str(), 0555) == 0 ? "" : std::strerror(errno);
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return std::strerror(errno);
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        std::string why = std::strerror(errno);
        umount(folder.c_str());
        return why;
    }
    return "";
}

void undoReadOnly(const std::string &folder) {
    if (geteuid() == 0)
        umount(folder.c_str());
    else
        chmod(folder.c_str(), 0755);
}

struct PlaceCase {
    const char *name;
    const char *out;    // inside the work folder; "ro/" lies in a read-only folder, "file/" under a file
    std::string error;  // WORK stands for the work folder, READ-ONLY for the system's reason
};

class RefusedPlace : public CaptureTest, public ::testing::WithParamInterface<PlaceCase> {};

// Refused before the display, the song or ffmpeg start: one line with the system's reason,
// status 1, nothing written anywhere (the song of a video would go to TMPDIR).
TEST_P(RefusedPlace, OneLineWithTheSystemsReasonAndNothingWritten) {
    const PlaceCase &c = GetParam();
    fs::create_directories(work + "/ro");
    fs::create_directories(work + "/tmp");
    std::ofstream(work + "/file") << "not a folder";
    std::string why = makeReadOnly(work + "/ro");
    if (!why.empty()) GTEST_SKIP() << "no read-only folder can be made here: " << why;
    const std::string out = work + "/" + c.out;
    ProgramResult r = runProgram(program, {"--capture", out, "--to", "1"}, CORVALIS_RUN_DIR, {"TMPDIR=" + work + "/tmp"});
    std::vector<std::string> inRo = filesIn(work + "/ro");
    undoReadOnly(work + "/ro");
    EXPECT_EQ(r.status, 1) << r.err;
    std::string error = c.error;
    error.replace(error.find("WORK"), 4, work);
    if (size_t at = error.find("READ-ONLY"); at != std::string::npos)
        error.replace(at, 9, geteuid() == 0 ? "Read-only file system" : "Permission denied");
    EXPECT_EQ(r.err, "corvalis: capture failed: " + error + "\n");
    EXPECT_EQ(inRo, std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(work + "/tmp")) << "a song left behind";
    EXPECT_EQ(filesIn(work), (std::vector<std::string>{"file", "ro", "tmp"}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, RefusedPlace,
    ::testing::Values(
        PlaceCase{"VideoInAMissingFolder", "missing/show.mp4", "cannot write WORK/missing/show.mp4: No such file or directory"},
        PlaceCase{"VideoInAReadOnlyFolder", "ro/show.mkv", "cannot write WORK/ro/show.mkv: READ-ONLY"},
        PlaceCase{"VideoUnderAFile", "file/show.mp4", "cannot write WORK/file/show.mp4: Not a directory"},
        PlaceCase{"FramesInAReadOnlyFolder", "ro/frames", "cannot make the folder WORK/ro/frames: READ-ONLY"},
        PlaceCase{"FramesUnderAFile", "file/frames", "cannot make the folder WORK/file/frames: Not a directory"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Faults mid-capture --------------------------------------------------------------------

// The program started in a process group of its own (as a shell starts a foreground job),
// with no display (so it starts its own Xvfb) and an optional limit on the size of any file
// it writes, which stands for a full disk: writes past it fail with EFBIG, as they would with
// ENOSPC. Its standard error goes to errPath; its temporary files to tmp.
pid_t startCapture(const std::vector<std::string> &args, const std::string &errPath, const std::string &tmp,
                   long fileLimit = 0) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    unsetenv("DISPLAY");
    setenv("TMPDIR", tmp.c_str(), 1);
    if (fileLimit > 0) {
        struct rlimit limit {rlim_t(fileLimit), rlim_t(fileLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(CORVALIS_RUN_DIR) != 0) _exit(127);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    std::vector<std::string> store = {program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// The exit status of pid within the timeout; −1 (and killed) when it did not end.
int exitStatus(pid_t pid, double timeoutSeconds) {
    int status = 0;
    for (double until = now() + timeoutSeconds; now() < until;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// This process's children (orphans of the capture come to it: it is a subreaper), reaped when
// they have ended; waits a few seconds for them to go.
std::vector<std::string> childrenLeft() {
    std::vector<std::string> left;
    for (double until = now() + 10; now() < until;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left.clear();
        for (const auto &e : fs::directory_iterator("/proc")) {
            std::string stat = fileText(e.path().string() + "/stat");
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            if (std::atol(stat.c_str() + close + 4) == long(getpid()))  // ") S PPID"
                left.push_back(stat.substr(0, close + 1));
        }
        if (left.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return left;
}

// Every PNG in the folder reads whole, and no temporary file is left.
void expectWholeFrames(const std::string &folder) {
    for (const std::string &name : filesIn(folder)) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << "half-written " << name;
        if (name.rfind("frame-", 0) != 0) continue;
        std::vector<unsigned char> rgb;
        int w, h;
        EXPECT_TRUE(readPng(folder + "/" + name, &rgb, &w, &h)) << name << " is not a whole PNG";
    }
}

// The last line of a program's standard error (the progress bar rewrites one line with \r).
std::string lastLine(const std::string &text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t at = t.find_last_of("\n\r");
    return at == std::string::npos ? t : t.substr(at + 1);
}

struct FaultCase {
    const char *name;
    const char *out;    // inside the work folder
    int signal;         // sent once frames are being written; 0: none
    int signals;        // how many times: a second one waits for the first one's line
    long ranBefore;     // frames run (the progress line's count) before the first signal
    long fileLimit;     // bytes a file may hold; 0: no limit
    std::vector<std::string> args;
    int status;
    std::string message;
};

// The progress line's count of frames run, from the last progress line of the text.
long framesRun(const std::string &text) {
    size_t at = text.rfind(" frames ");
    if (at == std::string::npos) return 0;
    size_t slash = text.rfind('/', at), start = text.find_last_of(' ', slash);
    return slash == std::string::npos || start == std::string::npos ? 0 : std::atol(text.c_str() + start + 1);
}

class CaptureFault : public CaptureTest, public ::testing::WithParamInterface<FaultCase> {
  public:
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

// A video of an earlier capture stands where each video goes: a capture that fails, or is
// dropped, leaves it as it was; one finished after Ctrl-C replaces it.
TEST_P(CaptureFault, KeepsWholeFramesSaysSoInOneLineAndLeavesNoProcess) {
    const FaultCase &c = GetParam();
    const std::string out = work + c.out, err = work + "-stderr.txt", tmp = work + "/tmp";
    const std::string earlier = "an earlier capture's video";
    fs::create_directories(tmp);
    if (isVideoName(out)) std::ofstream(out) << earlier;
    std::vector<std::string> args = {"--capture", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    pid_t pid = startCapture(args, err, tmp, c.fileLimit);
    ASSERT_GT(pid, 0);
    const char *stopping = "corvalis: stopping after the last whole frame";
    for (int n = 0; n < c.signals; ++n) {
        // The first once a few frames are drawn (the progress line counts them), a second once
        // the first was told.
        bool ready = false;
        for (double until = now() + 60; !ready && now() < until;) {
            std::string text = fileText(err);
            ready = n == 0 ? framesRun(text) >= c.ranBefore : text.find(stopping) != std::string::npos;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(ready) << fileText(err);
        // Ctrl-C reaches the whole foreground process group; kill reaches the program alone.
        if (c.signal == SIGINT)
            kill(-pid, SIGINT);
        else
            kill(pid, c.signal);
    }
    int status = exitStatus(pid, 120);
    std::string said = fileText(err);
    std::remove(err.c_str());
    EXPECT_EQ(status, c.status) << said;
    EXPECT_NE(lastLine(said).find(c.message), std::string::npos) << said;
    EXPECT_EQ(lastLine(said).find("corvalis: "), 0u) << said;
    // One line of ours at the end: before it only the start-up line, the progress line and,
    // at once after a signal, the line that says the capture is stopping.
    std::istringstream lines(said);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    bool told = false;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        bool stop = all[i].rfind(stopping, 0) == 0;
        told = told || stop;
        EXPECT_TRUE(stop || all[i] == "Setting up MiniGL parameters..." || all[i].rfind("\r[", 0) == 0) << said;
    }
    EXPECT_EQ(told, c.signal != 0) << "the first signal is told at once: " << said;
    if (isVideoName(out)) {
        if (c.signal && c.signals == 1) {
            // Finished properly: every frame handed over is in the file, and it plays.
            std::string frames = commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                               "stream=nb_read_frames -of csv=p=0 '" + out + "' 2>&1");
            EXPECT_GT(std::atol(frames.c_str()), 10) << frames;
            EXPECT_EQ(frames.find_first_not_of("0123456789\n"), std::string::npos) << frames;
        } else {
            EXPECT_EQ(bytesOf(out), earlier) << "the earlier video was lost";
        }
        EXPECT_FALSE(fs::exists(partialVideoName(out))) << "the unfinished video was left";
    } else {
        expectWholeFrames(out);
        std::string wav = bytesOf(out + "/song.wav");
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(le32(wav, 40) + 44, wav.size()) << "the song is whole";
    }
    EXPECT_EQ(filesIn(tmp), std::vector<std::string>{}) << "temporary files left";
    EXPECT_EQ(childrenLeft(), std::vector<std::string>{}) << "ffmpeg or Xvfb left running";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureFault,
    ::testing::Values(
        FaultCase{"CtrlCFrames", "/frames", SIGINT, 1, 20, 0, {"--fps", "100", "--to", "10"}, 130, "capture interrupted"},
        FaultCase{"SigtermFrames", "/frames", SIGTERM, 1, 20, 0, {"--fps", "100", "--to", "10"}, 130,
                  "capture interrupted"},
        FaultCase{"CtrlCTwiceFrames", "/frames", SIGINT, 2, 20, 0, {"--fps", "100", "--to", "10"}, 130,
                  "capture interrupted; the frames written so far are kept"},
        FaultCase{"CtrlCVideo", "/show.mp4", SIGINT, 1, 20, 0, {"--fps", "100", "--to", "10"}, 130,
                  "capture interrupted; what was drawn so far is kept"},
        FaultCase{"SigtermVideo", "/show.mp4", SIGTERM, 1, 20, 0, {"--fps", "100", "--to", "10"}, 130,
                  "capture interrupted"},
        // The slowest encoding of a large frame: ffmpeg has seconds of work left when the
        // drawing stops, and the second Ctrl-C comes while it finishes the file.
        FaultCase{"CtrlCTwiceVideo", "/show.mkv", SIGINT, 2, 1815, 0,
                  {"--size", "1440x1080", "--quality", "archive", "--from", "36", "--to", "46"}, 130,
                  "capture interrupted; the unfinished video was dropped"},
        // The song (1 s, 192 044 bytes) fits; the fading title's first frames (273 and 203 kB)
        // do not, the later ones would.
        FaultCase{"FullDiskFrames", "/frames", 0, 0, 0, 200000, {"--fps", "5", "--from", "4.2", "--to", "5.2"}, 1,
                  "File too large"},
        // The song (384 kB, in TMPDIR) fits; two seconds of fireworks at 1440×1080 do not.
        FaultCase{"FullDiskVideo", "/show.mp4", 0, 0, 0, 400000, {"--size", "1440x1080", "--from", "36", "--to", "38"},
                  1, "File too large"}),
    [](const auto &info) { return std::string(info.param.name); });

// Ctrl-C while the private display starts: no frame was drawn and nothing is kept, which is
// said as an interruption, not as a display that would not start.
TEST_F(CaptureTest, CtrlCWhileTheDisplayStartsIsAnInterruption) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string out = work + "/frames", err = work + "-stderr.txt", tmp = work + "/tmp";
    fs::create_directories(tmp);
    pid_t pid = startCapture({"--capture", out, "--to", "1"}, err, tmp);
    ASSERT_GT(pid, 0);
    // The server is the capture's first child, started at once; it takes far longer to be ready
    // than this takes to see it.
    bool started = false;
    for (double until = now() + 20; !started && now() < until;) {
        started = !fileText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").empty();
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(started);
    kill(-pid, SIGINT);
    int status = exitStatus(pid, 60);
    std::string said = fileText(err);
    std::remove(err.c_str());
    EXPECT_EQ(status, 130) << said;
    EXPECT_EQ(lastLine(said), "corvalis: capture interrupted before its first frame") << said;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(childrenLeft(), std::vector<std::string>{}) << "Xvfb left running";
}

}  // namespace

namespace {

// --- The window drawn larger ---------------------------------------------------------------

TEST(ScaledWindow, TheScreenshotStaysTheExact640x480FrameAtAnyScale) {
    const Picture title = readPicture(std::string(CORVALIS_SOURCE_DIR) + "/data/gfx/veldoran_dpdp7.pbm");
    ASSERT_EQ(title.width, 640);
    // --scale 2 draws a 1280×960 frame; --scale window, once the window is made 1280×960, too.
    for (const char *scale : {"2", "window"}) {
        SCOPED_TRACE(std::string("--scale ") + scale);
        DemoRun run = startDemoWith(program, {"--scale", scale, "--no-vsync"}, CORVALIS_RUN_DIR);
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(waitForWindow(run, 60)) << fileText(run.errPath);
        if (std::string(scale) == "window") commandOutput("xdotool windowsize " + run.window + " 1280 960");
        // The title, at full brightness for the song's first four seconds.
        Picture shot = screenshot(run, 20);
        ASSERT_EQ(shot.width, 640) << fileText(run.errPath);
        ASSERT_EQ(shot.height, 480);
        double diff = 0;
        for (size_t i = 0; i < shot.rgb.size(); ++i) diff += std::abs(int(shot.rgb[i]) - int(title.rgb[i]));
        EXPECT_LT(diff / double(shot.rgb.size()), 2.0) << "mean difference per channel from the title picture";
        pressKey(run, "Escape");
        EXPECT_EQ(waitForExit(run, 30), 0) << fileText(run.errPath);
        cleanUp(run);
    }
}

}  // namespace
