// The capture's frame loop on the recording GL: which frames run and which are written, the
// clock each frame sees, rasterisation discarded for frames only run, rows turned top first on
// both read-back paths, the pipelined read-back's copies and order, and the stop. Also the span
// arithmetic and the progress line.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <vector>

#include "effects/fireworks.h"
#include "effects/scrolltexts.h"
#include "image/texture.h"
#include "music/listener.h"
#include "platform/frame.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "capture/frames.h"
#include "capture/progress.h"
#include "capture/readback.h"
#include "shell/timeline.h"

namespace {

// The buffer a test's sink hands out for each frame: one is enough, frames are taken at once.
unsigned char *scratch(void *) {
    static std::vector<unsigned char> frame(640 * 480 * readbackPixelBytes);
    return frame.data();
}

TEST(CaptureSpan, FramesWhoseTimeFallsInTheInterval) {
    CaptureSpan s = captureSpan(50, 0, 2000000, {});
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.end, 100);
    EXPECT_EQ(framesWritten(s), 100);
    // One frame: --from S --to S plus one frame's length.
    s = captureSpan(50, 12500000, 12520000, {});
    EXPECT_EQ(s.first, 625);
    EXPECT_EQ(s.end, 626);
    // A start between two frames begins at the next one.
    s = captureSpan(30, 1000001, 2000000, {});
    EXPECT_EQ(s.first, 31);
    EXPECT_EQ(s.end, 60);
    // A list keeps only its frames inside the interval; the run ends after the last.
    s = captureSpan(50, 1000000, 3000000, {120, 10, 60, 60, 149, 150});
    EXPECT_EQ(s.only, (std::vector<long>{60, 120, 149}));
    EXPECT_EQ(s.first, 60);
    EXPECT_EQ(s.end, 150);
    EXPECT_TRUE(writesFrame(s, 120));
    EXPECT_FALSE(writesFrame(s, 121));
    EXPECT_EQ(framesWritten(captureSpan(50, 0, 1000000, {500})), 0);
}

TEST(CaptureSpan, EveryFrameSpansAWholeNumberOfSamples) {
    for (int fps : {24, 25, 30, 50, 60, 100}) {
        EXPECT_EQ(frameSample(fps, fps), captureSampleRate) << fps;  // one second later
        EXPECT_EQ(frameSample(7, fps) - frameSample(6, fps), captureSampleRate / fps);
    }
    EXPECT_EQ(frameTimeUs(3, 30), 100000);
    EXPECT_EQ(frameTimeUs(1, 30), 33333);  // rounded down: the clock reads 3 centiseconds
}

TEST(Progress, LineShowsBarShareFramesRateAndTimeLeft) {
    EXPECT_EQ(progressLine(500, 1000, 2.0), "[###############---------------]  50%  500/1000 frames  250.0 fps  0:02 left");
    EXPECT_EQ(progressLine(0, 1000, 0.0), "[------------------------------]   0%  0/1000 frames");
    EXPECT_EQ(progressLine(10, 130, 1.0), "[##----------------------------]   7%  10/130 frames  10.0 fps  0:12 left");
}

// What the show's display callback saw of each frame, read from the recording GL's log.
struct CaptureLoopTest : ::testing::Test {
    std::vector<long> written;
    std::vector<std::vector<unsigned char>> pictures;
    long refuseAt = -1;

    static bool take(void *user, long frame, unsigned char *rgba) {
        auto *self = static_cast<CaptureLoopTest *>(user);
        if (frame == self->refuseAt) return false;
        self->written.push_back(frame);
        self->pictures.emplace_back(640 * 480 * 3);
        rgbTopFirst(rgba, 640, 480, self->pictures.back().data());
        return true;
    }
    void SetUp() override {
        resetShow();
        testing::internal::CaptureStderr();  // the progress bar
    }
    // The show as start-up leaves it, with the offscreen frame and presentation off.
    void resetShow() {
        recgl::reset();
        recgl::setRecording(true);
        seedRandom(1);
        clearFireworks();
        timelineState() = TimelineState{0, 0, 0};
        effectStartTime = scrollStartTime = scrollPauseTime = 0;
        scrollText = defaultScroller;
        lastEffect = -1;
        for (auto &slot : texture) slot = TiledTexture{};
        setPresentToWindow(false);
        ASSERT_TRUE(openFrame());
        playingSong = 0;
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        unsetenv("CORVALIS_CAPTURE_PIPELINE");
        setPresentToWindow(true);
        playingSong = 0;
        useVirtualClock(false);
    }
};

TEST_F(CaptureLoopTest, RunsEveryFrameFromTheStartAndWritesOnlyTheSpan) {
    CaptureSpan span = captureSpan(50, 1000000, 1100000, {});  // frames 50 … 54
    ASSERT_TRUE(runCaptureFrames(span, FrameSink{this, scratch, take}, nullptr));
    EXPECT_EQ(written, (std::vector<long>{50, 51, 52, 53, 54}));
    EXPECT_EQ(playingSong.load(), 1) << "the song counts as playing from frame 0";
    EXPECT_EQ(recgl::count("glClear"), 109u) << "frames 0 … 54 run every step 0 … 108";
    EXPECT_EQ(recgl::count("glReadPixels"), 5u);
    EXPECT_EQ(recgl::count("glutSwapBuffers"), 0u) << "the window is never touched";
    // Steps that are only run draw nothing: rasterisation is discarded around each of them,
    // and never while the step of a written frame draws.
    size_t discarded = 0, clearsDiscarded = 0;
    bool discarding = false;
    for (const recgl::Call &c : recgl::calls()) {
        if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_RASTERIZER_DISCARD) {
            EXPECT_NE(discarding, c.name == "glEnable") << "unbalanced";
            discarding = c.name == "glEnable";
            if (discarding) ++discarded;
        }
        if (c.name == "glClear" && discarding) ++clearsDiscarded;
        if (c.name == "glReadPixels") {
            EXPECT_FALSE(discarding);
        }
    }
    EXPECT_EQ(discarded, 104u);
    EXPECT_EQ(clearsDiscarded, 104u);
    EXPECT_FALSE(discarding);
    // The last frame (54 at 50 fps) read the clock at 108 centiseconds.
    EXPECT_EQ(timelineState().tmp, 108);
}

TEST_F(CaptureLoopTest, EachFrameSeesTheClockAdvanceByOneHundredOverNCentiseconds) {
    // Read plainly (the default), each frame is handed over before the next is drawn, so the
    // sink sees the clock of its own frame.
    for (int fps : {50, 100, 30}) {
        resetShow();
        CaptureSpan span = captureSpan(fps, 0, 200000, {});
        std::vector<int> seen;
        struct Seen {
            static bool take(void *user, long, unsigned char *) {
                static_cast<std::vector<int> *>(user)->push_back(timelineState().tmp);
                return true;
            }
        };
        ASSERT_TRUE(runCaptureFrames(span, FrameSink{&seen, scratch, Seen::take}, nullptr));
        std::vector<int> expected;
        for (long k = 0; k < span.end; ++k) expected.push_back(int(k * 100 / fps));
        EXPECT_EQ(seen, expected) << fps << " fps";
    }
}

TEST_F(CaptureLoopTest, WrittenFramesAreTurnedTopRowFirstOnBothReadBackPaths) {
    std::vector<unsigned char> bottomFirst(640 * 480 * 3);
    for (int row = 0; row < 480; ++row)
        for (int i = 0; i < 640 * 3; ++i) bottomFirst[size_t(row) * 1920 + i] = static_cast<unsigned char>(row + i);
    for (const char *pipelined : {"1", "0"}) {
        resetShow();
        pictures.clear();
        setenv("CORVALIS_CAPTURE_PIPELINE", pipelined, 1);
        recgl::setFramebuffer(bottomFirst);
        ASSERT_TRUE(runCaptureFrames(captureSpan(50, 0, 40000, {}), FrameSink{this, scratch, take}, nullptr));
        ASSERT_EQ(pictures.size(), 2u) << pipelined;
        for (int row = 0; row < 480; ++row)
            for (int i : {0, 1, 1919})
                ASSERT_EQ(pictures[1][size_t(row) * 1920 + i], static_cast<unsigned char>(479 - row + i))
                    << "pipelined " << pipelined << ", row " << row << " byte " << i;
    }
}

TEST_F(CaptureLoopTest, PipelinedReadBackReadsEachFrameFromItsCopyAfterTheNextIsDrawn) {
    setenv("CORVALIS_CAPTURE_PIPELINE", "1", 1);
    const GLuint frame = recgl::state().drawFramebuffer;
    CaptureSpan span = captureSpan(50, 0, 100000, {});  // frames 0 … 4
    ASSERT_TRUE(runCaptureFrames(span, FrameSink{this, scratch, take}, nullptr));
    EXPECT_EQ(written, (std::vector<long>{0, 1, 2, 3, 4}));
    // Follow the bindings through the log: each frame is copied on GL's side (a blit into a
    // framebuffer other than the frame's), then read from that copy.
    double draw = frame, read = frame;
    std::vector<double> copiedInto, readFrom;
    std::vector<size_t> copies, reads;
    const auto &calls = recgl::calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        const recgl::Call &c = calls[i];
        if (c.name == "glBindFramebuffer") {
            if (c.args[0] != GL_READ_FRAMEBUFFER) draw = c.args[1];
            if (c.args[0] != GL_DRAW_FRAMEBUFFER) read = c.args[1];
        }
        if (c.name == "glBlitFramebuffer" && draw != frame) {
            EXPECT_EQ(read, frame) << "copied from elsewhere than the frame";
            copiedInto.push_back(draw);
            copies.push_back(i);
        }
        if (c.name == "glReadPixels") {
            readFrom.push_back(read);
            reads.push_back(i);
        }
    }
    ASSERT_EQ(copies.size(), 5u);
    ASSERT_EQ(reads.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(readFrom[k], copiedInto[k]) << "frame " << k << " read from another copy";
        for (size_t j = k + 1; j < 5; ++j)
            if (copiedInto[j] == copiedInto[k]) {
                EXPECT_GT(copies[j], reads[k]) << "frame " << j << " overwrote frame " << k;
            }
        if (k + 1 < 5) {
            EXPECT_NE(copiedInto[k], copiedInto[k + 1]) << "frame " << k + 1 << " overwrote frame " << k << " in flight";
            // Frame k is read only once the next frames have been drawn and copied.
            EXPECT_GT(reads[k], copies[k + 1]) << "frame " << k;
            EXPECT_GT(recgl::count("glClear", copies[k]) - recgl::count("glClear", copies[k + 1]), 0u)
                << "frame " << k + 1 << " was not drawn in between";
        }
    }
    EXPECT_EQ(recgl::state().drawFramebuffer, frame) << "the show draws into its frame again";
    EXPECT_EQ(recgl::state().readFramebuffer, frame);
}

TEST_F(CaptureLoopTest, ARefusedFrameOrAStopEndsTheRun) {
    refuseAt = 3;
    EXPECT_FALSE(runCaptureFrames(captureSpan(50, 0, 200000, {}), FrameSink{this, scratch, take}, nullptr));
    EXPECT_EQ(written, (std::vector<long>{0, 1, 2}));
    resetShow();
    written.clear();
    std::atomic<bool> stop{true};
    EXPECT_FALSE(runCaptureFrames(captureSpan(50, 0, 200000, {}), FrameSink{this, scratch, take}, &stop));
    EXPECT_TRUE(written.empty());
}

TEST_F(CaptureLoopTest, AStopStillHandsOverTheFramesAlreadyDrawn) {
    // The sink asks to stop at frame 2, as a signal would between two frames: the frames drawn
    // (read plainly, frames 0 to 2; pipelined, also those still in their copies on GL's side) are
    // handed over, and nothing after them is drawn.
    struct Stopping {
        std::vector<long> frames;
        std::atomic<bool> stop{false};
        static bool take(void *user, long frame, unsigned char *) {
            auto *self = static_cast<Stopping *>(user);
            self->frames.push_back(frame);
            if (frame == 2) self->stop = true;
            return true;
        }
    };
    for (auto [pipelined, last] : {std::pair<const char *, long>{"0", 2}, {"1", 2 + readbackCopies - 1}}) {
        resetShow();
        setenv("CORVALIS_CAPTURE_PIPELINE", pipelined, 1);
        Stopping stopping;
        EXPECT_FALSE(runCaptureFrames(captureSpan(50, 0, 400000, {}), FrameSink{&stopping, scratch, Stopping::take},
                                      &stopping.stop));
        std::vector<long> drawn;
        for (long k = 0; k <= last; ++k) drawn.push_back(k);
        EXPECT_EQ(stopping.frames, drawn) << "pipelined " << pipelined;
        EXPECT_EQ(recgl::count("glReadPixels"), drawn.size()) << "pipelined " << pipelined;
    }
}

}  // namespace
