// A seek with the real player: this test process is the demo's music side (production code),
// the player the real one writing what it plays through SDL's disk driver. After the seek the
// player answers where it went, reports 0 again once the new place is heard, and what it plays
// from then on is the song as libopenmpt renders it from that place, sample for sample (to the
// trace of the place left that libopenmpt's mixer keeps for a few hundred frames). Also
// the mapping of show moments into the song's loop.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "music/listener.h"
#include "music/message.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/process.h"
#include "platform/desktop/shellrun.h"
#include "platform/time.h"
#include "seek.h"
#include "shell/democlock.h"
#include "platform/musiclink.h"
#include "shell/musicseek.h"
#include "shell/steps.h"
#include "song.h"
#include "player_run.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

const std::string songPath = (fs::path(CORVALIS_SOURCE_DIR) / "data/msx/qsm_insomnia.xm").string();

TEST(SongLoop, MomentsPastTheEndGoRoundTheLoop) {
    const SongLoop loop{270.0, 32, 202.0};
    const std::pair<double, double> cases[] = {{0, 0}, {128, 128}, {269.9, 269.9}, {270, 202},
                                               {300, 232}, {338, 202}, {340, 204}};
    for (auto [show, song] : cases) EXPECT_NEAR(songSecondsFor(loop, show), song, 1e-9) << show;
    EXPECT_EQ(xmRestartOrder(songPath.c_str()), 32) << "the closing section";
    EXPECT_EQ(xmRestartOrder("/nonexistent"), 0);
}

TEST(SeekText, OnlySeekAndDigitsNameAMoment) {
    const std::pair<const char *, long> cases[] = {{"seek 0", 0},      {"seek 128000", 128000}, {"seek ", -1},
                                                   {"seek -5", -1},    {"seek 12x", -1},        {"Seek 5", -1},
                                                   {"at 5 5", -1},     {"seek 99999999999", 99999999999}, {"", -1}};
    for (auto [text, ms] : cases) EXPECT_EQ(seekTextMs(text, std::strlen(text) + 1), ms) << text;
    const char unterminated[8] = {'s', 'e', 'e', 'k', ' ', '1', '2', '3'};
    EXPECT_EQ(seekTextMs(unterminated, sizeof unterminated), 123) << "reads no further than the area";
}

struct SeekPlayerTest : PlayerRunTest {
    void TearDown() override {
        forgetShowSteps();
        PlayerRunTest::TearDown();
    }
};

TEST_F(SeekPlayerTest, TheSongGoesToTheMomentAndIsReportedWhenHeard) {
    {
        ScopedWorkingDir cwd(run);
        startMusic();
    }
    double until = monotonicSeconds() + 15;
    while (playingSong.load() == 0 && monotonicSeconds() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(playingSong.load(), 0) << "the player never reported that the song sounds";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    const long reportsBefore = lastSeekReport().count;
    double seekedAt = monotonicSeconds();
    // 128 s: the credits. The answer is awaited 500 ms at most; on a machine loaded enough to
    // miss that, the seek is simply sent again.
    long songMs = -1;
    for (int attempt = 0; attempt < 10 && songMs < 0; ++attempt) {
        seekedAt = monotonicSeconds();
        sendToPlayer(commandSeek, "seek 128000");
        int32_t answer = -1;
        std::string text;
        while (!playerAnswered(&answer, &text)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        long showMs = -1;
        if (answer == commandSeek && std::sscanf(text.c_str(), "at %ld %ld", &showMs, &songMs) != 2) songMs = -1;
    }
    EXPECT_NEAR(songMs, 128000, 30) << "the player answers where it went";
    until = monotonicSeconds() + 2;
    while (lastSeekReport().count == reportsBefore && monotonicSeconds() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(lastSeekReport().count, reportsBefore) << "no report 0 after the seek";
    EXPECT_EQ(lastSeekReport().showMs, 128000);
    EXPECT_LT(monotonicSeconds() - seekedAt, 2.0) << "the new place was heard soon after the seek";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    leaveShow();
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(runningChildren().empty()) << "the player was left running";

    // The song from 128 s, as libopenmpt renders it, must be in what was played.
    std::vector<float> played = readFloats(audio);
    ASSERT_GT(played.size(), 2u * 48000);
    std::string error;
    openmpt_module *song = loadSong(songPath.c_str(), &error);
    ASSERT_NE(song, nullptr) << error;
    openmpt_module_set_position_seconds(song, 128.0);
    std::vector<float> from128(2 * 48000 / 2);
    for (size_t at = 0; at < from128.size(); at += 2 * 1024)
        renderSong(song, 48000, from128.data() + at, std::min<size_t>(1024, (from128.size() - at) / 2));
    freeSong(song);
    // The same samples, to a hair: libopenmpt's mixer carries a trace of the place it left into
    // the first few hundred frames after a seek, differences of about 1e-5, far below hearing;
    // anything else the song might play differs by far more.
    const size_t frames = played.size() / 2;
    auto near = [&](size_t at, size_t k) {
        return std::fabs(played[2 * (at + k)] - from128[2 * k]) < 1e-4f &&
               std::fabs(played[2 * (at + k) + 1] - from128[2 * k + 1]) < 1e-4f;
    };
    size_t start = frames;
    for (size_t p = 0; p + 64 < frames && start == frames; ++p) {
        size_t k = 0;
        while (k < 64 && near(p, k)) ++k;
        if (k == 64) start = p;
    }
    ASSERT_LT(start, frames) << "the song from 128 s is nowhere in what was played";
    EXPECT_GT(start, size_t(0.1 * 48000)) << "after the first moments of the song";
    size_t same = 0;
    while (start + same < frames && same < from128.size() / 2 && near(start, same)) ++same;
    EXPECT_GE(same, size_t(0.5 * 48000)) << "half a second of the song from 128 s, sample for sample";
}

}  // namespace
