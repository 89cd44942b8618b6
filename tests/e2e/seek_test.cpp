// Seeking end to end: the real demo and player under X. --start goes straight to its moment
// once the song starts; Page Down while paused shows the very frame a 100 fps capture has at
// the next chapter; a stopped player never stalls a seek or the way out; a held seek key keeps
// the show answering, its memory flat.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "capture/png.h"
#include "demo_process.h"

namespace fs = std::filesystem;

namespace {

// The credits' opaque backdrop: the closing picture's lower part shows as it is.
bool showsCredits(const Picture &p) {
    static const Picture closing = readPicture(std::string(CORVALIS_SOURCE_DIR) + "/data/gfx/closingwords.pbm");
    if (p.width != 640 || closing.width != 640) return false;
    double diff = 0;
    long n = 0;
    for (int y = 330; y < 480; ++y)
        for (int x = 0; x < 640; ++x, ++n)
            for (int c = 0; c < 3; ++c) diff += std::abs(int(p.at(x, y)[c]) - int(closing.at(x, y)[c]));
    return diff / (3.0 * n) < 6.0;
}

bool showsTitle(const Picture &p, const Picture &title) {
    if (p.width != 640 || title.width != 640) return false;
    double diff = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i) diff += std::abs(int(p.rgb[i]) - int(title.rgb[i]));
    return diff / double(p.rgb.size()) < 8.0;
}

struct SeekE2E : ::testing::Test {
    std::string runDir = makeRunDir(true);
    DemoRun run;
    void TearDown() override {
        cleanUp(run);
        fs::remove_all(runDir);
    }
    // Starts the demo with the arguments and waits for its window and for the song: the first
    // screenshot that is not the title.
    Picture startAndWaitForSong(const std::vector<std::string> &args, double *songSeenAfter) {
        run = startDemo(runDir, {}, args);
        EXPECT_GT(run.pid, 0);
        EXPECT_TRUE(waitForWindow(run, 30)) << fileText(run.errPath);
        const Picture title = readPicture(std::string(CORVALIS_SOURCE_DIR) + "/data/gfx/veldoran_dpdp7.pbm");
        const double from = now();
        while (now() - from < 30) {
            Picture p = screenshot(run);
            if (p.width == 640 && !showsTitle(p, title) && meanBrightness(p, 0, 0, 640, 480) > 1) {
                *songSeenAfter = now() - from;
                return p;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ADD_FAILURE() << "the show never left its title: " << fileText(run.errPath);
        return Picture{};
    }
    void escapeLeavesNothing(double within) {
        const double pressed = now();
        pressKey(run, "Escape");
        EXPECT_EQ(waitForExit(run, 10), 0) << fileText(run.errPath);
        EXPECT_LT(now() - pressed, within) << "Escape took too long";
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_FALSE(playerRunning(run)) << "the player outlived the demo";
        EXPECT_TRUE(fs::is_empty(run.portDir)) << "ports left behind";
    }
};

TEST_F(SeekE2E, StartGoesStraightToItsMomentOnceTheSongPlays) {
    double after = 0;
    Picture first = startAndWaitForSong({"--start", "128"}, &after);
    writePicture(first, std::string(CORVALIS_SHOT_DIR) + "/seek-start-128.ppm");
    EXPECT_TRUE(showsCredits(first)) << "the first frame after the title is not the credits";
    EXPECT_LT(after, 8.0) << "the player loads, reports, and the seek shows at once";
    escapeLeavesNothing(2.0);
}

TEST_F(SeekE2E, PageDownWhilePausedShowsTheCapturedFrameOfTheNextChapter) {
    // The frame a 100 fps capture has at 50.01 s, the scroller's start.
    const std::string frames = runDir + "/frames";
    const std::string capture = std::string("cd '") + CORVALIS_RUN_DIR + "' && ./corvalis --capture '" + frames +
                                "' --fps 100 --pick-frames 5001 2>/dev/null";
    ASSERT_EQ(std::system(capture.c_str()), 0);
    std::vector<unsigned char> want;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(frames + "/frame-005001.png", &want, &w, &h));
    fs::remove_all(frames);

    double after = 0;
    startAndWaitForSong({"--start", "30"}, &after);  // in the fireworks
    ASSERT_TRUE(pressKey(run, "space"));
    ASSERT_TRUE(pressKey(run, "Next"));
    Picture got = screenshot(run);
    ASSERT_EQ(got.width, 640);
    writePicture(got, std::string(CORVALIS_SHOT_DIR) + "/seek-page-down.ppm");
    double diff = 0;
    for (size_t i = 0; i < got.rgb.size(); ++i) diff += std::abs(int(got.rgb[i]) - int(want[i]));
    EXPECT_LT(diff / double(got.rgb.size()), 1.5) << "the paused frame after Page Down is not the frame at 50.01 s";
    ASSERT_TRUE(pressKey(run, "space"));
    escapeLeavesNothing(2.0);
}

TEST_F(SeekE2E, AStoppedPlayerStallsNeitherASeekNorTheWayOut) {
    double after = 0;
    startAndWaitForSong({"--start", "20"}, &after);
    const pid_t player = runPlayer(run);
    ASSERT_GT(player, 0);
    ASSERT_EQ(kill(player, SIGSTOP), 0);
    for (const char *k : {"Right", "Left", "Next"}) ASSERT_TRUE(pressKey(run, k));
    Picture p = screenshot(run, 5);
    EXPECT_EQ(p.width, 640) << "the demo stopped answering after seeks with the player stopped";
    escapeLeavesNothing(2.5);
    kill(player, SIGCONT);
}

TEST_F(SeekE2E, AHeldSeekKeyKeepsTheShowAnsweringAndItsMemoryFlat) {
    double after = 0;
    startAndWaitForSong({"--start", "60"}, &after);
    // A second of seeks first, so that what the first seeks keep (snapshots) is there.
    std::system(("xdotool windowfocus --sync " + run.window + " key --repeat 30 --delay 33 Right Left").c_str());
    const long before = residentKiB(run.pid);
    // Ten seconds of key repeat at 30 a second, back and forth.
    std::system(("xdotool windowfocus --sync " + run.window + " key --repeat 150 --delay 33 Right Left").c_str());
    const long later = residentKiB(run.pid);
    ASSERT_GT(before, 0);
    EXPECT_LT(later - before, 8 * 1024) << "resident memory grew by " << (later - before) << " KiB";
    const double asked = now();
    Picture p = screenshot(run, 5);
    EXPECT_EQ(p.width, 640);
    EXPECT_LT(now() - asked, 2.0) << "the show was slow to answer after the seeks";
    EXPECT_TRUE(playerRunning(run));
    escapeLeavesNothing(2.0);
}

}  // namespace
