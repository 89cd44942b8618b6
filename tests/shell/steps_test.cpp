// Show steps through the recording GL on the virtual clock: whatever the presentation rate,
// every presentation draws what a machine drawing one frame per centisecond draws at that
// moment; skipped steps leave the show's state exactly as drawn ones; a stall is replayed;
// the waiting state runs no step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/credits.h"
#include "effects/fireworks.h"
#include "effects/scrollers.h"
#include "effects/scrolltexts.h"
#include "effects/stars.h"
#include "image/texture.h"
#include "music/listener.h"
#include "music/reports.h"
#include "platform/frame.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "show_state.h"
#include "shell/democlock.h"
#include "shell/seek.h"
#include "shell/snapshot.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {

constexpr long songStart = 1000;  // the time of day, in seconds, of the song's report 0
// A presentation's budget in these tests but the catch-up's own: a minute of real time.
constexpr long unhurriedUs = 60 * 1000000L;

std::string fingerprint(const std::vector<recgl::Quad> &quads) { return quadFingerprint(quads); }

struct StepsTest : ::testing::Test {
    void SetUp() override {
        useVirtualClock(true);
        // What a presentation does is checked, not how long it takes; the catch-up's own
        // tests give it the real budget.
        setPresentationBudgetUs(unhurriedUs);
        freshShow();
    }
    void TearDown() override {
        playingSong = 0;
        forgetShowSteps();
        setPresentationBudgetUs(catchUpBudgetUs);
        useVirtualClock(false);
        recgl::setRecording(true);
    }
    // The show as start-up leaves it, the song just started (report 0 at songStart).
    static void freshShow() {
        setVirtualTime(songStart, 0);
        freshPlayingShow();
    }
    // A presentation at `us` microseconds after the song's start; the fingerprint of what it drew.
    static std::string presentAt(long us) {
        setVirtualTime(songStart + us / 1000000, us % 1000000);
        recgl::forgetCalls();
        display();
        return fingerprint(recgl::quads());
    }
    // Presents at `us` until the show stands exactly at that moment (a catch-up may take more
    // than one presentation on a slow or loaded machine).
    static void presentUntilExact(long us) {
        for (int i = 0; i < 100000; ++i) {
            presentAt(us);
            if (lastShowStep() == getTime()) return;
        }
    }
};

// What the show as made draws at each centisecond up to `last`: one presentation per
// centisecond, each drawing exactly its own step.
std::vector<std::string> madeShow(int last) {
    std::vector<std::string> drawn;
    for (int c = 0; c <= last; ++c) drawn.push_back(StepsTest::presentAt(c * 10000L));
    return drawn;
}

TEST_F(StepsTest, AnyRefreshRateDrawsTheFrameOfOneFramePerCentisecondAtThatMoment) {
    // Up to 30 s: the title, the wheel texts, the star field's ramp and the first fireworks,
    // whose particles move, age and relaunch once a step.
    constexpr int last = 3000;
    const std::vector<std::string> made = madeShow(last);
    for (int hz : {60, 75, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        freshShow();
        int presentations = 0, repeats = 0;
        for (long i = 0;; ++i) {
            long us = i * 1000000 / hz;
            int now = int(us / 10000);
            if (now > last) break;
            const int32_t before = lastShowStep();
            std::string drawn = presentAt(us);
            ++presentations;
            if (lastShowStep() == before) {
                // Faster than the clock: no new step, the held frame is shown again.
                EXPECT_EQ(before, now);
                EXPECT_EQ(recgl::count("glBegin"), 0u);
                EXPECT_EQ(recgl::count("glBlitFramebuffer"), 1u);
                EXPECT_EQ(recgl::count("glutSwapBuffers"), 1u);
                ++repeats;
                continue;
            }
            ASSERT_EQ(drawn, made[size_t(now)]) << "presentation " << i << " at " << now << " cs";
        }
        EXPECT_EQ(lastShowStep(), last);
        if (hz > 100) {
            EXPECT_GT(repeats, 0);
        } else {
            EXPECT_EQ(repeats, 0);
        }
        EXPECT_GT(presentations, last * hz / 100 - 2);
    }
}

TEST_F(StepsTest, SkippedStepsLeaveTheSameStateAsDrawnOnes) {
    // Through the fireworks and the sine scroller into the greetings: every random draw,
    // particle, timeline rule and scroll value of 9,000 steps.
    constexpr int last = 9000;
    recgl::setRecording(false);
    for (int c = 0; c <= last; ++c) {
        setVirtualTime(songStart + c / 100, (c % 100) * 10000L);
        display();
    }
    const ShowSnapshot drawn = takeSnapshot();
    const StepCounts afterDrawn = stepCounts();

    freshShow();
    recgl::setRecording(false);
    runShowSteps(last, false);
    const StepCounts afterSkipped = stepCounts();
    const ShowSnapshot skipped = takeSnapshot();
    EXPECT_EQ(afterSkipped.run - afterDrawn.run, last + 1);
    EXPECT_EQ(afterSkipped.drawn, afterDrawn.drawn) << "every step skipped its pixels";
    EXPECT_EQ(std::memcmp(drawn.particles, skipped.particles, sizeof drawn.particles), 0) << "particle table";
    EXPECT_EQ(drawn.rot, skipped.rot);
    EXPECT_EQ(drawn.random, skipped.random) << "random sequence";
    EXPECT_TRUE(sameShow(drawn, skipped));
    EXPECT_EQ(skipped.timeline.effectCounter, 4) << "the run reached the greetings";
    EXPECT_EQ(skipped.lastStep, last);
}

TEST_F(StepsTest, StepsBetweenPresentationsDrawNothingAndSeeTheirOwnCentisecond) {
    presentAt(100000);  // 0.10 s: steps 0 … 10
    recgl::forgetCalls();
    setVirtualTime(songStart, 170000);  // 0.17 s: steps 11 … 17, only 17 drawn
    display();
    std::vector<int> discards;  // the clear of each step, and whether the rasteriser was off
    bool off = false;
    for (const recgl::Call &c : recgl::calls()) {
        if (c.args.size() == 1 && c.args[0] == GL_RASTERIZER_DISCARD) off = c.name == "glEnable";
        if (c.name == "glClear") discards.push_back(off);
    }
    EXPECT_EQ(discards, (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    EXPECT_FALSE(recgl::state().rasterizerDiscard);
    EXPECT_EQ(timelineState().tmp, 17);
    EXPECT_EQ(lastShowStep(), 17);
    EXPECT_EQ(getTime(), 17) << "the clock is released after the steps";
}

// The show as a 100 fps capture has it after `step`: every step from 0, on a fresh show.
ShowSnapshot showAfter(int32_t step) {
    StepsTest::freshShow();
    recgl::setRecording(false);
    runShowSteps(step, false);
    return takeSnapshot();
}

TEST_F(StepsTest, AStallIsReplayedStepByStepAndTheShowIsExactAgain) {
    // Stopped in the fireworks (sparks launch on whole centiseconds, with random draws): every
    // spark after the stall must be the one the show as made has.
    struct Case {
        const char *what;
        long stallCs;
    };
    const Case cases[] = {{"2 s", 200}, {"60 s", 6000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshShow();
        recgl::setRecording(false);
        for (long cs = 3000; cs <= 3100; ++cs) presentAt(cs * 10000);
        // The process stood still; its next presentation finds the clock far ahead, and the
        // presentations after it come at 60 Hz while the show catches up.
        long at = (3100 + c.stallCs) * 10000;
        setPresentationBudgetUs(catchUpBudgetUs);  // the catch-up as the program runs it
        int presentations = 0;
        int32_t previous = lastShowStep();
        do {
            presentAt(at);
            ++presentations;
            ASSERT_GT(lastShowStep(), previous) << "every presentation moves the show on";
            ASSERT_LE(lastShowStep(), at / 10000);
            previous = lastShowStep();
            at += 16667;
        } while (lastShowStep() < (at - 16667) / 10000 && presentations < 10000);
        setPresentationBudgetUs(unhurriedUs);
        const int32_t reached = lastShowStep();
        const ShowSnapshot caughtUp = takeSnapshot();
        EXPECT_TRUE(sameShow(caughtUp, showAfter(reached))) << "the show after the stall is the show as made at "
                                                           << reached;
    }
}

TEST_F(StepsTest, APresentationSpendsItsBudgetThenDrawsTheStepItReached) {
    recgl::setRecording(false);
    presentAt(0);
    const long before = stepCounts().run, drawnBefore = stepCounts().drawn;
    const auto start = std::chrono::steady_clock::now();
    const int32_t ran = runShowStepsWithin(360000, catchUpBudgetUs);  // an hour behind
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(stepCounts().run - before, ran);
    EXPECT_EQ(stepCounts().drawn - drawnBefore, 1) << "the step it stopped at is drawn";
    EXPECT_GT(ran, 1);
    EXPECT_LT(lastShowStep(), 360000) << "an hour is not replayed in one presentation";
    EXPECT_LT(ms, 200.0) << "the budget bounds a presentation";
    EXPECT_EQ(runShowStepsWithin(lastShowStep(), catchUpBudgetUs), 0) << "nothing new: nothing runs";
}

TEST_F(StepsTest, TheFirstPresentationRunsFromStepZero) {
    recgl::setRecording(false);
    long before = stepCounts().run;
    presentAt(400000);  // the first frame after report 0 comes late: nothing is skipped
    EXPECT_EQ(stepCounts().run - before, 41);
}

TEST_F(StepsTest, WaitingForTheSongRunsNoStepAndStartsAgainFromZero) {
    recgl::setRecording(false);
    presentAt(5000000);
    ASSERT_EQ(lastShowStep(), 500);
    playingSong = 0;  // the player stopped: the title again
    long before = stepCounts().run;
    for (long us : {5100000L, 5200000L, 9000000L}) presentAt(us);
    EXPECT_EQ(stepCounts().run, before) << "no step while waiting";
    EXPECT_EQ(lastShowStep(), -1);
    playingSong = 1;  // the song again: its clock counts from the last waiting frame
    presentAt(9030000);
    EXPECT_EQ(stepCounts().run - before, 4) << "steps 0 … 3";
    EXPECT_EQ(lastShowStep(), 3);
}

TEST_F(StepsTest, TheClockCountsFromWhenTheSongWasHeardNotFromTheLastTitleFrame) {
    recgl::setRecording(false);
    playingSong = 0;
    presentAt(0);  // the title, its clock held at zero
    // Report 0 comes 40 ms later, saying the first sample was heard 10 ms after that frame (the
    // web's player reports ahead of its sound; the desktop's when it is heard).
    MusicMessage report{};
    report.command = commandSongPlays;
    takeReport(report, songStart * 1000000LL + 10000);
    presentAt(40000);
    EXPECT_EQ(getTime(), 3) << "30 ms since the song was heard";
    EXPECT_EQ(lastShowStep(), 3);
    // Report 0 heard still ahead: the show waits on the frame it has until the sound comes.
    playingSong = 0;
    presentAt(50000);
    takeReport(report, songStart * 1000000LL + 90000);
    presentAt(60000);
    EXPECT_EQ(getTime(), -3);
    EXPECT_EQ(lastShowStep(), -1);
    presentAt(100000);
    EXPECT_EQ(lastShowStep(), 1);
}

TEST_F(StepsTest, ASongStartedAgainAfterAStopIsTheShowFromItsVeryStart) {
    const ShowSnapshot fresh = showAfter(2900);
    freshShow();
    recgl::setRecording(false);
    // Stopped in the credits: particles in flight, the caption reset, effects counted, the
    // random sequence far along.
    runShowSteps(13100, false);
    playingSong = 0;  // report 2: the title again
    setVirtualTime(songStart + 200, 0);
    display();
    playingSong = 1;  // report 0 again: its clock counts from the last waiting frame
    for (long cs = 0; cs <= 2900; cs += 50) presentUntilExact(200000000L + cs * 10000);
    EXPECT_EQ(lastShowStep(), 2900);
    EXPECT_TRUE(sameShow(takeSnapshot(), fresh)) << "the run after the restart is the show as made";
}

TEST_F(StepsTest, EveryStepBeginsWithTheRestingTextureBound) {
    // The title leaves one of its tiles bound; a step put back from a snapshot after it, which
    // draws stars before anything binds, must still show the star cell of the resting texture.
    recgl::setRecording(false);
    runShowSteps(3700, false);  // the fireworks passed: their snapshots are kept
    seekShow(450);              // back to the title fading, its tiles bound last
    ASSERT_NE(recgl::state().boundTexture, texture[slotSprites].first);
    recgl::setRecording(true);
    recgl::forgetCalls();
    seekShow(3501);  // the snapshot after step 3500 put back, then step 3501 drawn
    const std::vector<recgl::Quad> drawn = recgl::quads();
    ASSERT_FALSE(drawn.empty());
    for (const recgl::Quad &q : drawn) ASSERT_EQ(q.texture, texture[slotSprites].first);
}

}  // namespace

namespace {

TEST_F(StepsTest, ASnapshotPutBackRunsOnExactlyAsTheShowFromItsStart) {
    recgl::setRecording(false);
    runShowSteps(2700, false);  // into the fireworks
    const ShowSnapshot at2700 = takeSnapshot();
    runShowSteps(5000, false);
    const ShowSnapshot straight = takeSnapshot();
    restoreSnapshot(at2700);
    EXPECT_TRUE(sameShow(takeSnapshot(), at2700));
    EXPECT_EQ(lastShowStep(), 2700);
    runShowSteps(5000, false);
    EXPECT_TRUE(sameShow(takeSnapshot(), straight));
    EXPECT_FALSE(sameShow(at2700, straight));
}

TEST_F(StepsTest, AStepDrawnAgainFromItsSnapshotDrawsTheSameQuads) {
    recgl::setRecording(false);
    runShowSteps(3599, false);
    const ShowSnapshot before = takeSnapshot();
    recgl::setRecording(true);
    recgl::forgetCalls();
    runShowSteps(3600, true);
    const std::string first = fingerprint(recgl::quads());
    const ShowSnapshot after = takeSnapshot();
    restoreSnapshot(before);
    recgl::forgetCalls();
    runShowSteps(3600, true);
    EXPECT_EQ(fingerprint(recgl::quads()), first);
    EXPECT_TRUE(sameShow(takeSnapshot(), after));
}

}  // namespace
