// Show steps through the recording GL on the virtual clock: whatever the presentation rate,
// every presentation draws what a machine drawing one frame per centisecond draws at that
// moment; skipped steps leave the show's state exactly as drawn ones; a long stall jumps;
// the waiting state runs no step.
#include <gtest/gtest.h>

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
#include "platform/frame.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "show_state.h"
#include "shell/democlock.h"
#include "shell/snapshot.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {

constexpr long songStart = 1000;  // the time of day, in seconds, of the song's report 0

std::string fingerprint(const std::vector<recgl::Quad> &quads) { return quadFingerprint(quads); }

struct StepsTest : ::testing::Test {
    void SetUp() override {
        useVirtualClock(true);
        freshShow();
    }
    void TearDown() override {
        playingSong = 0;
        forgetShowSteps();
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

TEST_F(StepsTest, FallingFarBehindJumpsInsteadOfReplaying) {
    struct Case {
        long from, to;  // presentations at these centiseconds
        long steps;     // steps the second one runs
    };
    const Case cases[] = {
        {1000, 1025, 25},  // a quarter of a second behind: every step replayed
        {1000, 1026, 1},   // more: only the present one
        {1000, 1200, 1},   // a 2-second stall
        {0, 0, 0},         // the same centisecond again: nothing new
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        freshShow();
        recgl::setRecording(false);
        presentAt(c.from * 10000);
        long before = stepCounts().run;
        presentAt(c.to * 10000);
        EXPECT_EQ(stepCounts().run - before, c.steps);
        EXPECT_EQ(lastShowStep(), c.to);
    }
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
