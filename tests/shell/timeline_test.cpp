// The effect timeline: the waiting state, the effect-number rules, the fade-in ramp, the
// flashes and overlays, the scroller choice, and the GL state each path leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/fireworks.h"
#include "effects/scrolltexts.h"
#include "image/texture.h"
#include "music/listener.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "shell/timeline.h"

namespace {

// Each texture slot gets its own GL name, so the name bound under a gathered quad tells which
// picture it shows. SetUp gives the title 3 and 2 as its last two fields, and frameAt counts names
// titleName through titleName + 5 as its six tiles.
constexpr GLuint fontName = 10, restingName = 20, overlay1Name = 30, overlay2Name = 50, titleName = 70;

// What one frame drew, read back from the recording GL.
struct Frame {
    int titleQuads = 0;
    // -1 until a title quad is seen; otherwise the red component of the last title quad, which the
    // tests compare with the fade.
    float titleFade = -1;
    // Alpha of each flash quad in draw order; empty when the frame drew no flash.
    std::vector<float> flashAlphas;
    int overlay1 = 0, overlay2 = 0;
    // -1 until an overlay-1 quad is drawn; after that, that quad's alpha.
    float overlay1Alpha = -1;
    int scrollerQuads = 0;
    // True when the last scroller quad has z 0 at both its first and fourth vertices.
    bool flatScroller = false;
    int starQuads = 0;
    // Alpha of the first star quad drawn in the frame; -1 when none was drawn.
    float firstStarAlpha = -1;
};

struct TimelineTest : ::testing::Test {
    // Every global the timeline reads is put back to a known start, because these globals outlive
    // each test. The virtual clock must be switched on before any time is set.
    void SetUp() override {
        useVirtualClock(true);
        recgl::reset();
        seedRandom(1);
        clearFireworks();
        timelineState() = TimelineState{0, 0, 0};
        effectStartTime = scrollStartTime = scrollPauseTime = 0;
        scrollText = defaultScroller;
        lastEffect = -1;
        // All slots are emptied first, so any slot the cases do not name is blank; then the five
        // used slots get names and sizes.
        for (auto &slot : texture) slot = TiledTexture{};
        texture[slotFont] = TiledTexture{fontName, 256, 256, 1, 1};
        texture[slotSprites] = TiledTexture{restingName, 256, 256, 1, 1};
        texture[slotOverlay1] = TiledTexture{overlay1Name, 200, 200, 1, 1};
        texture[slotOverlay2] = TiledTexture{overlay2Name, 200, 200, 1, 1};
        texture[slotTitle] = TiledTexture{titleName, 640, 480, 3, 2};
        playingSong = 1;
        setVirtualTime(1000, 0);
        // Resetting the clock at a time of day of 1000 s makes demo time 0 match songStart, which
        // frameAt relies on.
        getTimeWithStatus(clockReset);
    }
    void TearDown() override {
        // Stops the song and goes back to the real clock, so later tests do not inherit virtual
        // time.
        playingSong = 0;
        useVirtualClock(false);
    }

    long songStart = 1000;  // the time of day, in seconds, at which the song started

    // Runs one step of the show at demo time t (centiseconds since the song started): what one
    // frame drawn at that moment does.
    Frame frameAt(int t) {
        // Whole seconds and the sub-second part, at 10000 per centisecond: t = 5851 gives
        // songStart + 58 s and 510000.
        setVirtualTime(songStart + t / 100, (t % 100) * 10000L);
        // Only GL calls logged from this point on belong to this frame.
        size_t from = recgl::calls().size();
        showStep();
        Frame f;
        // Index of the frame's last glLoadIdentity. Font quads logged before it are not counted as
        // the scroller.
        long lastIdentity = -1;
        for (size_t i = from; i < recgl::calls().size(); ++i)
            if (recgl::calls()[i].name == "glLoadIdentity") lastIdentity = long(i);
        for (const recgl::Quad &q : recgl::quads(from)) {
            // Quads are sorted by texture name and shape. A title tile also has an object-space z
            // of -0.01 at its first vertex.
            if (q.texture >= titleName && q.texture < titleName + 6 && q.v[0].z == -0.01f) {
                f.titleQuads++;
                f.titleFade = q.color[0];
            } else if (q.texture == overlay1Name) {
                f.overlay1++;
                f.overlay1Alpha = q.color[3];
            } else if (q.texture == overlay2Name) {
                f.overlay2++;
            } else if (q.v[0].s == 0.375f && q.v[0].x == -10) {
                f.flashAlphas.push_back(q.color[3]);
            } else if (q.texture == fontName && long(q.callIndex) > lastIdentity) {
                f.scrollerQuads++;
                f.flatScroller = q.v[0].z == 0 && q.v[3].z == 0;
            } else if (q.texture == restingName && q.normal[2] == 1 && std::fabs(q.v[0].x) == 0.25f) {
                if (f.starQuads == 0) f.firstStarAlpha = q.color[3];
                f.starQuads++;
            }
        }
        // Every frame must end with no counted GL error and the model-view depth at 1, so an
        // unbalanced push or pop fails at the frame that made it.
        EXPECT_EQ(recgl::state().errors, 0) << "at t = " << t;
        EXPECT_EQ(recgl::state().modelviewDepth, 1) << "at t = " << t;
        return f;
    }
};

// One expected snapshot of the timeline after the frame at demo time t.
struct RunRow {
    int t;
    int effect;
    int effectStart;
    int scrollStart;
    int scrollPause;
    bool endText;
    int titleQuads;
    int scrollerQuads;  // 36 when a scroller runs
    bool flat;
};

TEST_F(TimelineTest, NormalRunAdvancesTheEffectNumbersAtTheirTimes) {
    // Rows sit on both sides of each switch. 749 still shows effect 0, and 750 starts effect 1
    // with effectStart 750. 5001 starts the scroller, and 8857 starts effect 4 and sets the scroll
    // pause. 20201 starts effect 8 with the end text, a restarted flat scroller and the pause
    // cleared to 0. The six title tiles show only before 500.
    const RunRow rows[] = {
        {0, 0, 0, 0, 0, false, 6, 0, false},          {400, 0, 0, 0, 0, false, 6, 0, false},
        {499, 0, 0, 0, 0, false, 6, 0, false},        {500, 0, 0, 0, 0, false, 0, 0, false},
        {749, 0, 0, 0, 0, false, 0, 0, false},        {750, 1, 750, 0, 0, false, 0, 0, false},
        {2625, 1, 750, 0, 0, false, 0, 0, false},     {2626, 2, 2626, 0, 0, false, 0, 0, false},
        {5000, 2, 2626, 0, 0, false, 0, 0, false},    {5001, 2, 2626, 5001, 0, false, 0, 36, false},
        {5850, 2, 2626, 5001, 0, false, 0, 36, false}, {5851, 3, 5851, 5001, 0, false, 0, 36, false},
        {8856, 3, 5851, 5001, 0, false, 0, 36, false}, {8857, 4, 8857, 5001, 8857, false, 0, 0, false},
        {12287, 4, 8857, 5001, 8857, false, 0, 0, false}, {12288, 5, 12288, 5001, 8857, false, 0, 0, false},
        {14287, 6, 14287, 5001, 8857, false, 0, 0, false}, {19950, 6, 14287, 5001, 8857, false, 0, 0, false},
        {19951, 7, 19951, 5001, 8857, false, 0, 0, false}, {20200, 7, 19951, 5001, 8857, false, 0, 0, false},
        {20201, 8, 20201, 20201, 0, true, 0, 36, true},  {25000, 8, 20201, 20201, 0, true, 0, 36, true},
    };
    for (const RunRow &r : rows) {
        Frame f = frameAt(r.t);
        SCOPED_TRACE("t = " + std::to_string(r.t));
        EXPECT_EQ(timelineState().effectCounter, r.effect);
        EXPECT_EQ(effectStartTime, r.effectStart);
        EXPECT_EQ(scrollStartTime, r.scrollStart);
        EXPECT_EQ(scrollPauseTime, r.scrollPause);
        EXPECT_EQ(scrollText == endScroller, r.endText);
        EXPECT_EQ(f.titleQuads, r.titleQuads);
        EXPECT_EQ(f.scrollerQuads, r.scrollerQuads);
        // Flatness is only checked when a scroller was drawn.
        if (r.scrollerQuads) {
            EXPECT_EQ(f.flatScroller, r.flat);
        }
    }
}

TEST_F(TimelineTest, TitleFadesOutOverTheFifthSecond) {
    // The fade falls by 0.01 per centisecond after 400, following 1 - (t - 400) / 100, so 450
    // gives 0.5 and 499 gives 0.01.
    const std::pair<int, float> fades[] = {{0, 1.0f}, {400, 1.0f}, {401, 0.99f}, {450, 0.5f}, {499, 0.01f}};
    for (auto [t, fade] : fades) EXPECT_NEAR(frameAt(t).titleFade, fade, 1e-6) << t;
}

TEST_F(TimelineTest, FlashesAndOverlaysAppearAtTheirTimesAndStay) {
    struct Row {
        int t;
        std::vector<float> flashes;
        int overlay1, overlay2;
    };
    // Each flash starts at alpha 1 and loses 0.02 per centisecond for 50 centiseconds, so 19999
    // gives 0.02 and 20000 shows none. Overlay 1 appears with the first flash at 19950 and overlay
    // 2 with the second at 20150, and both stay.
    const Row rows[] = {
        {19949, {}, 0, 0},     {19950, {1.0f}, 1, 0},  {19999, {0.02f}, 1, 0},
        {20000, {}, 1, 0},     {20149, {}, 1, 0},      {20150, {1.0f}, 1, 1},
        {20199, {0.02f}, 1, 1}, {20200, {}, 1, 1},     {30000, {}, 1, 1},
    };
    for (const Row &r : rows) {
        Frame f = frameAt(r.t);
        SCOPED_TRACE("t = " + std::to_string(r.t));
        ASSERT_EQ(f.flashAlphas.size(), r.flashes.size());
        for (size_t i = 0; i < r.flashes.size(); ++i) EXPECT_NEAR(f.flashAlphas[i], r.flashes[i], 1e-6);
        EXPECT_EQ(f.overlay1, r.overlay1);
        EXPECT_EQ(f.overlay2, r.overlay2);
        if (f.overlay1) {
            EXPECT_EQ(f.overlay1Alpha, 1.0f);
        }
        EXPECT_EQ(recgl::state().boundTexture, restingName) << "overlays rebind the resting texture";
    }
    // The effect number has reached 8 and stays there through the frame at 30000.
    EXPECT_EQ(timelineState().effectCounter, 8);
}

TEST_F(TimelineTest, FadeInRampStartsAtTheFirstFrameInsideItsWindow) {
    // Frames before the ramp's window draw no stars; the frame at 1500 checks that.
    frameAt(1400);
    EXPECT_EQ(frameAt(1500).starQuads, 0);
    // The ramp starts late, at 1600: it reaches only 0.798 by 1999, then jumps to 1.
    const std::pair<int, float> ramp[] = {{1600, 0.0f}, {1700, 0.2f}, {1999, 0.798f}, {2000, 1.0f}, {2500, 1.0f}};
    for (auto [t, fade] : ramp) {
        Frame f = frameAt(t);
        ASSERT_EQ(f.starQuads, 500) << t;
        // The expected alpha is the ramp times a swing of 0.5 ± 0.25 in t. At 1700 the ramp is
        // (1700 - 1600) / 500 = 0.2.
        double swing = 0.5 + 0.25 * std::sin(t * 3.1415 / 180);
        EXPECT_NEAR(f.firstStarAlpha, fade * swing, 1e-5) << t;
    }
    EXPECT_EQ(lastEffect, 0);
    // tmpTime holds the time of the frame that started the ramp.
    EXPECT_EQ(timelineState().tmpTime, 1600);
}

TEST_F(TimelineTest, LateFramesDelaySwitchesButNeverSkipThem) {
    // Jumping from 700 to 3000 leaves effect 1 (due at 750) and effect 2 (due at 2626) both due.
    // One frame still advances only one number, and effectStart becomes the late frame's time, not
    // the due time.
    frameAt(700);
    frameAt(3000);
    EXPECT_EQ(timelineState().effectCounter, 1);
    EXPECT_EQ(effectStartTime, 3000);
    frameAt(3001);
    EXPECT_EQ(timelineState().effectCounter, 2);
    EXPECT_EQ(effectStartTime, 3001);
    // Scroll start and effect 3 both due: the scroll start (earlier rule) fires first.
    frameAt(6000);
    EXPECT_EQ(scrollStartTime, 6000);
    EXPECT_EQ(timelineState().effectCounter, 2);
    frameAt(6001);
    EXPECT_EQ(timelineState().effectCounter, 3);
}

TEST_F(TimelineTest, WaitingStateShowsTheTitleAndHoldsTheClock) {
    // With no song playing, display draws the waiting state instead of running a show step.
    playingSong = 0;
    setVirtualTime(1005, 0);  // 5 s after the last reset
    size_t from = recgl::calls().size();
    display();
    EXPECT_EQ(getTime(), 0) << "the clock is reset every waiting frame";
    int title = 0;
    for (const auto &q : recgl::quads(from)) {
        EXPECT_GE(q.texture, titleName);
        EXPECT_EQ(q.color[0], 1.0f);
        ++title;
    }
    EXPECT_EQ(title, 6);
    EXPECT_EQ(recgl::count("glutSwapBuffers", from), 1u);
    EXPECT_EQ(timelineState().effectCounter, 0);
    // Left behind: the orthographic view, identity model-view, a title tile bound.
    recgl::Matrix ortho = recgl::identity();
    // The expected matrix is what glOrtho(0, 640, 480, 0, -1, 1) builds from identity. x from 0 to
    // 640 maps to -1..1, and y = 0 maps to 1 and y = 480 to -1, so y grows downward.
    ortho[0] = 2.0f / 640;
    ortho[5] = -2.0f / 480;
    ortho[10] = -1;
    ortho[12] = -1;
    ortho[13] = 1;
    EXPECT_TRUE(recgl::nearlyEqual(recgl::state().projection, ortho));
    EXPECT_TRUE(recgl::nearlyEqual(recgl::state().modelview, recgl::identity()));
    // The last of the six title tiles stays bound.
    EXPECT_EQ(recgl::state().boundTexture, titleName + 5);
}

TEST_F(TimelineTest, StopAndRestartOfTheSongReturnsToTheTitleWithoutRewinding) {
    // Reach effect 2 and capture the ramp start at 1600 before the song stops.
    frameAt(1600);
    frameAt(3000);
    ASSERT_EQ(timelineState().effectCounter, 2);
    playingSong = 0;
    // 31 s into the song; the waiting frame still shows only the title.
    setVirtualTime(songStart + 31, 0);
    size_t from = recgl::calls().size();
    display();
    int titleQuads = 0;
    for (const recgl::Quad &q : recgl::quads(from)) titleQuads += q.texture >= titleName && q.texture < titleName + 6;
    EXPECT_EQ(titleQuads, 6);
    EXPECT_EQ(recgl::quads(from).size(), 6u) << "no star field while waiting";
    playingSong = 1;
    // The clock counts from the restart again; the effect number stays.
    songStart = 2000;
    setVirtualTime(songStart, 0);
    // A new reset starts demo time at 0 again. songStart moves with it so frameAt's times stay
    // relative to the restart.
    getTimeWithStatus(clockReset);
    Frame again = frameAt(0);
    EXPECT_EQ(again.titleQuads, 6);
    EXPECT_EQ(timelineState().effectCounter, 2);
    // The scroller rule fires again at 5001 of the new run, and effect 3 follows at 5851.
    frameAt(5001);
    EXPECT_EQ(scrollStartTime, 5001);
    EXPECT_EQ(timelineState().effectCounter, 2);
    frameAt(5851);
    EXPECT_EQ(timelineState().effectCounter, 3);
    EXPECT_EQ(timelineState().tmpTime, 1600) << "the ramp's start is captured once per run";
}

TEST_F(TimelineTest, PlayingFramesLeaveThePerspectiveAndTheRestingTexture) {
    // 800 switches to effect 1 and 3000 to effect 2, so the checks look at a frame of a running
    // effect.
    frameAt(800);
    Frame f = frameAt(3000);
    (void)f;
    // The expected projection equals glFrustum(-1, 1, -1, 1, 1.414, 1000) applied to identity,
    // with 2n / (r - l) = 1.414 on the diagonal. The tolerance covers single-precision rounding of
    // the depth terms.
    recgl::Matrix frustum{};
    frustum[0] = 1.414f;
    frustum[5] = 1.414f;
    frustum[10] = float(-(1000 + 1.414) / (1000 - 1.414));
    frustum[11] = -1;
    frustum[14] = float(-2 * 1000 * 1.414 / (1000 - 1.414));
    EXPECT_TRUE(recgl::nearlyEqual(recgl::state().projection, frustum, 1e-4f));
    EXPECT_TRUE(recgl::nearlyEqual(recgl::state().modelview, recgl::identity()));
    EXPECT_EQ(recgl::state().boundTexture, restingName);
    EXPECT_TRUE(recgl::state().blend);
}

}  // namespace
