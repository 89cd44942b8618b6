// The key soak: the live show with the real player under X, every key it knows besides Escape
// (Space, f, s, the seek and chapter keys, the frame steps and i) pressed at random ten times
// a second, then Escape. CORVALIS_SOAK_SECONDS sets
// the length (two minutes by default; docs/stress.md has the figures of a 30-minute run).
// From the second minute on the demo's resident memory and descriptors stay flat; GL raises no
// error after any frame; the player lives until Escape and is gone after it; the exit status
// is 0. The curve goes to keysoak.csv beside the screenshots.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "demo_process.h"
#include "fault_run.h"

namespace {

double soakSeconds() {
    const char *v = std::getenv("CORVALIS_SOAK_SECONDS");
    double s = v ? std::atof(v) : 0;
    return s > 0 ? s : 120;
}

// Lowest and highest values of a stretch of the curve.
struct Spread {
    long rssLow, rssHigh;
    int fdsLow, fdsHigh;
};
Spread spreadOf(const std::vector<ResourceSampler::Sample> &samples) {
    Spread s{samples[0].rssKiB, samples[0].rssKiB, samples[0].fds, samples[0].fds};
    for (const ResourceSampler::Sample &x : samples) {
        s.rssLow = std::min(s.rssLow, x.rssKiB);
        s.rssHigh = std::max(s.rssHigh, x.rssKiB);
        s.fdsLow = std::min(s.fdsLow, x.fds);
        s.fdsHigh = std::max(s.fdsHigh, x.fds);
    }
    return s;
}

struct KeySoak : ::testing::Test {
    DemoRun run;
    pid_t player = 0;
    void TearDown() override {
        if (player > 0 && isAlive(player)) kill(player, SIGKILL);
        cleanUp(run);
    }
};

TEST_F(KeySoak, EveryKeyAtRandomTenTimesASecondThenEscape) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "end-to-end tests need an X display (./test.sh starts Xvfb)";
    const double seconds = soakSeconds();
    std::string why;
    // GL errors are looked for after every frame (each one a line on stderr).
    run = startFaultDemo(CORVALIS_RUN_DIR, {"CORVALIS_GL_CHECK=1"}, &why);
    ASSERT_GT(run.pid, 0) << why;
    player = playerOf(run.pid);
    ASSERT_GT(player, 0) << "no player started";
    ResourceSampler sampler(run.pid);

    // Ten keys a second in one xdotool call a second, the same sequence every run. xdotool
    // takes its time to start and focus the window (more on a busy machine): the delay between
    // the keys makes up for it, so that each call lasts about a second.
    std::minstd_rand random(14);
    const char *keys[] = {"space", "f", "s", "Left", "Right", "Up", "Down", "Home", "Prior", "Next", "period", "comma", "i"};
    const size_t keyCount = sizeof keys / sizeof keys[0];
    long presses = 0, delayMs = 90;
    bool playerLived = true, demoLived = true;
    const double began = now();
    for (double end = began + seconds; now() < end && playerLived && demoLived;) {
        std::string command = "xdotool windowfocus --sync " + run.window + " key --delay " + std::to_string(delayMs);
        for (int i = 0; i < 10; ++i) command += std::string(" ") + keys[random() % keyCount];
        double callStart = now();
        if (std::system((command + " 2>/dev/null").c_str()) == 0) presses += 10;
        delayMs = std::clamp(delayMs - long((now() - callStart - 1.0) * 100), 5L, 100L);
        playerLived = isAlive(player);
        demoLived = isAlive(run.pid);
    }
    const double keysPerSecond = presses / (now() - began);
    EXPECT_TRUE(demoLived) << "the demo ended under the keys: " << fileText(run.errPath);
    EXPECT_TRUE(playerLived) << "the player ended before Escape";
    EXPECT_GE(keysPerSecond, 8.0) << "xdotool could not keep up";
    EXPECT_TRUE(std::filesystem::exists(run.ramDir + "/screenshot.ppm")) << "the keys never reached the demo";
    sampler.finish();
    sampler.write(std::string(CORVALIS_SHOT_DIR) + "/keysoak.csv");

    pressKey(run, "Escape");
    double sent = now();
    EXPECT_EQ(waitForExit(run, 5), 0) << fileText(run.errPath);
    double took = now() - sent;
    EXPECT_LT(took, 1.5) << "from Escape to the end of the demo";
    EXPECT_TRUE(goneWithin(player, 1500)) << "the player outlived the demo";
    EXPECT_TRUE(folderEntries(run.portDir).empty()) << "ports left behind";
    std::string err = fileText(run.errPath);
    EXPECT_EQ(err.find("GL error"), std::string::npos) << "GL errors under the keys:\n" << err;

    std::vector<ResourceSampler::Sample> steady = sampler.after(60);
    ASSERT_GT(steady.size(), size_t(seconds - 60) * 3 / 4) << "a sample a second after the first minute";
    // Flat: the first and last minutes of the steady part lie within a small band, and
    // descriptors come and go only for a moment (a screenshot's file, a command's connection).
    size_t minute = std::min<size_t>(60, steady.size() / 2);
    Spread all = spreadOf(steady);
    Spread first = spreadOf({steady.begin(), steady.begin() + long(minute)});
    Spread last = spreadOf({steady.end() - long(minute), steady.end()});
    std::printf("key soak: %.0f s, %ld keys (%.1f a second), Escape in %.0f ms; after the first minute resident %ld ... %ld KiB "
                "(first minute %ld ... %ld, last minute %ld ... %ld), descriptors %d ... %d (first minute %d ... %d, "
                "last minute %d ... %d)\n",
                seconds, presses, keysPerSecond, took * 1000, all.rssLow, all.rssHigh, first.rssLow, first.rssHigh, last.rssLow,
                last.rssHigh, all.fdsLow, all.fdsHigh, first.fdsLow, first.fdsHigh, last.fdsLow, last.fdsHigh);
    // f makes and drops the full screen's buffers, and which of them the C library keeps
    // depends on where the random keys left the screen: over 30 minutes with no trend, the lowest
    // value of a 30 or 60 s stretch varied by up to 16 MiB (docs/stress.md). A leak of a frame's
    // pixels for each screenshot, seek or step goes over 24 MiB within the first minute.
    EXPECT_LT(last.rssLow - first.rssLow, 24576) << "resident memory grew under the keys";
    // f switches between the 640×480 window and a full screen of the X server's size (1280×1024
    // here): the GL's buffers for the larger one come and go with it, about 20 MB that the C
    // library hands back to the system or keeps as it sees fit, and with the seek keys, the
    // overlay and screenshots in between the resident memory swung by 36 MiB in 30 minutes
    // (docs/stress.md), with no trend. Growth is what the bound above catches; this one
    // catches a key that makes a large allocation and never lets it go.
    EXPECT_LT(all.rssHigh - all.rssLow, 49152) << "resident memory swung under the keys";
    EXPECT_EQ(last.fdsLow, first.fdsLow) << "descriptors grew under the keys";
    EXPECT_LE(all.fdsHigh - all.fdsLow, 3);
}

}  // namespace
