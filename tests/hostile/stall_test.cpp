// Stalls from outside, on the real demo under X: the demo's process stopped for two seconds in
// the fireworks replays what it missed, so that the show afterwards is the captured show; and
// with the player stopped, a seek key held for three seconds never holds the frames, and
// Escape still ends everything within a second. The frame counter preloaded into the demo
// counts its frames from outside.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "capture/png.h"
#include "demo_process.h"
#include "fault_run.h"
#include "frame_counter.h"

namespace fs = std::filesystem;

namespace {

// The frame a 100 fps capture writes at `centisecond`.
std::vector<unsigned char> capturedFrame(const std::string &dir, long centisecond) {
    const std::string frames = dir + "/frames";
    const std::string capture = std::string("cd '") + CORVALIS_RUN_DIR + "' && ./corvalis --capture '" + frames +
                                "' --fps 100 --pick-frames " + std::to_string(centisecond) + " 2>/dev/null";
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.png", centisecond);
    if (std::system(capture.c_str()) != 0 || !readPng(frames + name, &rgb, &w, &h)) rgb.clear();
    fs::remove_all(frames);
    return rgb;
}

double meanDifference(const Picture &got, const std::vector<unsigned char> &want) {
    if (got.rgb.size() != want.size() || want.empty()) return 255;
    double diff = 0;
    for (size_t i = 0; i < want.size(); ++i) diff += std::abs(int(got.rgb[i]) - int(want[i]));
    return diff / double(want.size());
}

TEST(Stalls, AStoppedProcessReplaysWhatItMissedAndTheShowIsTheCapturedShow) {
    const std::string dir = makeRunDir(false);
    const std::vector<unsigned char> want = capturedFrame(dir, 5001);
    ASSERT_FALSE(want.empty()) << "no captured frame to compare with";
    DemoRun run = startDemo(dir, {}, {"--no-music", "--start", "30"});
    ASSERT_TRUE(waitForWindow(run, 30)) << fileText(run.errPath);
    // In the fireworks: every spark launched from here on depends on every step before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(run.pid, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(run.pid, SIGCONT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Paused, then on to the scroller's start (50.01 s) from the state the stall left: the
    // steps run from there, so the frame is the captured one only if no step was lost.
    ASSERT_TRUE(pressKey(run, "space"));
    ASSERT_TRUE(pressKey(run, "Next"));
    const Picture got = screenshot(run);
    ASSERT_EQ(got.width, 640) << fileText(run.errPath);
    const double diff = meanDifference(got, want);
    std::printf("after a 2 s stall, the frame at 50.01 s differs from the captured one by %.3f a channel\n", diff);
    RecordProperty("mean_difference_x1000", int(diff * 1000));
    EXPECT_LT(diff, 1.0) << "the show after the stall is not the captured show";
    ASSERT_TRUE(pressKey(run, "space"));
    ASSERT_TRUE(pressKey(run, "Escape"));
    EXPECT_EQ(waitForExit(run, 5), 0) << fileText(run.errPath);
    cleanUp(run);
    fs::remove_all(dir);
}

TEST(Stalls, WithThePlayerStoppedAHeldSeekKeyNeverHoldsTheFramesAndEscapeStillEndsAll) {
    FrameCounter counter;
    ASSERT_NE(counter.count, nullptr);
    const std::string dir = makeRunDir(true);
    DemoRun run = startDemo(dir, {"LD_PRELOAD=" CORVALIS_FRAME_COUNTER, "CORVALIS_FRAME_COUNT_FILE=" + counter.path},
                            {"--start", "20"});
    ASSERT_TRUE(waitForWindow(run, 30)) << fileText(run.errPath);
    const pid_t player = playerOf(run.pid);
    ASSERT_GT(player, 0) << fileText(run.errPath);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the song plays: the show at 20 s
    const double quiet = counter.rate(2);
    ASSERT_EQ(kill(player, SIGSTOP), 0);
    // Right held: 30 repeats a second for three seconds.
    const uint64_t before = counter.frames();
    const double start = now();
    std::system(("xdotool windowfocus --sync " + run.window + " key --repeat 90 --delay 33 Right").c_str());
    const double held = double(counter.frames() - before) / (now() - start);
    std::printf("frames a second: %.0f before, %.0f with Right held and the player stopped\n", quiet, held);
    RecordProperty("quiet_fps", int(quiet));
    RecordProperty("held_fps", int(held));
    EXPECT_GT(held, 0.8 * quiet) << "the frames waited for the player";

    const double pressed = now();
    ASSERT_TRUE(pressKey(run, "Escape"));
    EXPECT_EQ(waitForExit(run, 5), 0) << fileText(run.errPath);
    EXPECT_LT(now() - pressed, 1.0) << "Escape took too long with the player stopped";
    kill(player, SIGCONT);
    EXPECT_TRUE(goneWithin(player, 2000)) << "the player outlived the demo";
    cleanUp(run);
    fs::remove_all(dir);
}

}  // namespace
