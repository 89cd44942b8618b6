// The frame drawn at any size, on the recording GL: the picture's viewport inside black bars
// for a table of sizes, multisampling resolved before reading, the picture alone copied into
// the window, a frame that follows the window, and the s screenshot, which stays the exact
// 640×480 drawing of the last step in every mode and leaves the show as it found it.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "image/texture.h"
#include "music/listener.h"
#include "platform/frame.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "shell/screenshot.h"
#include "shell/snapshot.h"
#include "shell/steps.h"
#include "show_reset.h"
#include "testfiles.h"

namespace {

// Every quad's texture, colour, blending and eye-space corners, bit for bit.
std::string fingerprint(const std::vector<recgl::Quad> &quads) {
    std::string bytes;
    for (const recgl::Quad &q : quads) {
        bytes.append(reinterpret_cast<const char *>(&q.texture), sizeof q.texture);
        bytes.append(reinterpret_cast<const char *>(q.color.data()), sizeof q.color);
        bytes.push_back(q.blend ? 1 : 0);
        for (const recgl::Vertex &v : q.v) {
            const float f[] = {v.s, v.t, v.ex, v.ey, v.ez};
            bytes.append(reinterpret_cast<const char *>(f), sizeof f);
        }
    }
    return std::to_string(quads.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

// The last call of that name before index `before` (−1 when none).
long lastBefore(const std::string &name, size_t before) {
    long found = -1;
    for (size_t i = 0; i < before && i < recgl::calls().size(); ++i)
        if (recgl::calls()[i].name == name) found = long(i);
    return found;
}

struct ScaledFrameTest : ::testing::Test {
    void SetUp() override {
        recgl::reset();
        setPresentToWindow(true);
        setWindowSize(640, 480);
    }
    void TearDown() override {
        setFrameSize(frameWidth, frameHeight);
        setFrameSamples(1);
        setFrameFollowsWindow(false);
        setWindowSize(640, 480);
        recgl::reset();
        openFrame();  // the plain frame again, for the tests that follow
    }
    // The renderbuffer storage calls' sizes, in order: {samples, width, height}.
    static std::vector<std::vector<double>> storages(size_t from = 0) {
        std::vector<std::vector<double>> out;
        for (size_t i = from; i < recgl::calls().size(); ++i) {
            const recgl::Call &c = recgl::calls()[i];
            if (c.name == "glRenderbufferStorage") out.push_back({1, c.args[2], c.args[3]});
            if (c.name == "glRenderbufferStorageMultisample") out.push_back({c.args[1], c.args[3], c.args[4]});
        }
        return out;
    }
};

struct SizeCase {
    int width, height;
    Letterbox picture;
};

class FrameSizeTest : public ScaledFrameTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizeTest, TheFrameIsMadeAtItsSizeAndTheViewportSpansThePictureBetweenBars) {
    const SizeCase &c = GetParam();
    setFrameSize(c.width, c.height);
    ASSERT_TRUE(openFrame());
    EXPECT_EQ(storages(), (std::vector<std::vector<double>>{{1, double(c.width), double(c.height)},
                                                          {1, double(c.width), double(c.height)}}));
    EXPECT_EQ(frameDrawWidth(), c.width);
    EXPECT_EQ(frameDrawHeight(), c.height);
    long viewport = recgl::find("glViewport");
    ASSERT_GE(viewport, 0);
    const Letterbox &p = c.picture;
    EXPECT_EQ(recgl::calls()[viewport].args, (std::vector<double>{double(p.x), double(p.y), double(p.width), double(p.height)}));
    EXPECT_EQ(frameIsPlain(), c.width == 640 && c.height == 480);
    // The show's own views stay those of 640×480: only the viewport scales them.
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameSizeTest,
    ::testing::Values(SizeCase{640, 480, {0, 0, 640, 480}}, SizeCase{1440, 1080, {0, 0, 1440, 1080}},
                      SizeCase{2880, 2160, {0, 0, 2880, 2160}},
                      SizeCase{1920, 1080, {240, 0, 1440, 1080}},  // pillarboxed
                      SizeCase{1080, 1920, {0, 555, 1080, 810}},   // letterboxed
                      SizeCase{642, 480, {1, 0, 640, 480}}),       // one spare column each side
    [](const auto &info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

TEST_F(ScaledFrameTest, AMultisampledFrameIsResolvedIntoOneSampleBeforeItIsRead) {
    setFrameSize(1440, 1080);
    setFrameSamples(4);
    ASSERT_TRUE(openFrame());
    EXPECT_EQ(storages(), (std::vector<std::vector<double>>{{4, 1440, 1080}, {4, 1440, 1080}, {1, 1440, 1080}}))
        << "colour and depth multisampled, and a single-sampled colour to resolve into";
    EXPECT_EQ(frameSamples(), 4);
    const GLuint frame = recgl::state().drawFramebuffer;
    size_t from = recgl::calls().size();
    resolveFrame();
    long blit = recgl::find("glBlitFramebuffer", from);
    ASSERT_GE(blit, 0);
    EXPECT_EQ(std::vector<double>(recgl::calls()[blit].args.begin(), recgl::calls()[blit].args.begin() + 8),
              (std::vector<double>{0, 0, 1440, 1080, 0, 0, 1440, 1080}));
    EXPECT_EQ(recgl::calls()[blit].args[9], GL_NEAREST) << "a resolve may not filter";
    EXPECT_EQ(recgl::state().drawFramebuffer, frame) << "the show goes on drawing into the frame";
    EXPECT_NE(recgl::state().readFramebuffer, frame) << "glReadPixels would fail on the multisampled frame";
    EXPECT_NE(recgl::state().readFramebuffer, 0u);
}

TEST_F(ScaledFrameTest, OnlyThePictureIsCopiedIntoTheWindow) {
    setFrameSize(1920, 1080);
    ASSERT_TRUE(openFrame());
    setWindowSize(1920, 1080);
    size_t from = recgl::calls().size();
    presentFrame();
    long blit = recgl::find("glBlitFramebuffer", from);
    ASSERT_GE(blit, 0);
    std::vector<double> args = recgl::calls()[blit].args;
    args.erase(args.begin() + 8);  // the mask
    EXPECT_EQ(args, (std::vector<double>{240, 0, 1680, 1080, 240, 0, 1680, 1080, GL_NEAREST})) << "1:1, exact";
    EXPECT_EQ(recgl::calls().back().args, (std::vector<double>{240, 0, 1440, 1080})) << "the viewport again";
}

TEST_F(ScaledFrameTest, AFrameFollowingTheWindowTakesTheSizeOfItsPictureAndKeepsWhatItHeld) {
    setFrameFollowsWindow(true);
    ASSERT_TRUE(openFrame());
    const GLuint first = recgl::state().drawFramebuffer;
    setWindowSize(1280, 1024);  // a 5:4 screen: the picture is 1280×960
    size_t from = recgl::calls().size();
    presentFrame();
    EXPECT_EQ(storages(from), (std::vector<std::vector<double>>{{1, 1280, 960}, {1, 1280, 960}}));
    EXPECT_EQ(frameDrawWidth(), 1280);
    EXPECT_EQ(frameDrawHeight(), 960);
    EXPECT_NE(recgl::state().drawFramebuffer, first);
    // The old drawing scaled into the new frame, for a paused show, then the old one freed.
    long swap = recgl::find("glutSwapBuffers", from);
    long copy = recgl::find("glBlitFramebuffer", size_t(swap));
    ASSERT_GE(copy, 0);
    std::vector<double> args = recgl::calls()[copy].args;
    EXPECT_EQ(std::vector<double>(args.begin(), args.begin() + 8), (std::vector<double>{0, 0, 640, 480, 0, 0, 1280, 960}));
    EXPECT_GE(recgl::find("glDeleteFramebuffers", size_t(copy)), 0);
    EXPECT_EQ(recgl::calls().back().args, (std::vector<double>{0, 0, 1280, 960}));
    // The same size again makes nothing new.
    from = recgl::calls().size();
    presentFrame();
    EXPECT_TRUE(storages(from).empty());
}

// The screenshot, with the show running on the virtual clock through the recording GL.
struct ScreenshotTest : ScaledFrameTest {
    std::string dir;
    void SetUp() override {
        ScaledFrameTest::SetUp();
        dir = makeTempDir();
        setenv("CORVALIS_RAM", dir.c_str(), 1);
        useVirtualClock(true);
        resetShowVariables();
        for (int slot = 0; slot < textureSlots; ++slot)
            texture[slot] = TiledTexture{GLuint(10 * (slot + 1)), 256, 256, 1, 1};
        texture[slotTitle] = TiledTexture{100, 640, 480, 3, 2};
        setVirtualTime(1000, 0);
        getTimeWithStatus(clockReset);
    }
    void TearDown() override {
        unsetenv("CORVALIS_RAM");
        removeTree(dir);
        playingSong = 0;
        forgetShowSteps();
        useVirtualClock(false);
        ScaledFrameTest::TearDown();
    }
    // Takes the screenshot; what it drew, and checks that it read an exact 640×480 frame.
    std::string screenshot(GLuint frame) {
        size_t from = recgl::calls().size();
        EXPECT_EQ(saveScreenshot(), 1);
        long read = recgl::find("glReadPixels", from);
        EXPECT_GE(read, 0);
        if (read < 0) return "";
        EXPECT_EQ(recgl::calls()[read].args[2], 640);
        EXPECT_EQ(recgl::calls()[read].args[3], 480);
        long bind = lastBefore("glBindFramebuffer", size_t(read)), viewport = lastBefore("glViewport", size_t(read));
        EXPECT_NE(recgl::calls()[bind].args[1], double(frame)) << "read the scaled frame";
        EXPECT_EQ(recgl::calls()[viewport].args, (std::vector<double>{0, 0, 640, 480}));
        EXPECT_EQ(recgl::state().drawFramebuffer, frame) << "the show draws into its frame again";
        EXPECT_EQ(recgl::calls().back().name, "glViewport");
        return fingerprint(recgl::quads(from));
    }
};

TEST_F(ScreenshotTest, AScaledFrameIsDrawnAgainAt640x480FromTheStepBeforeAndTheShowGoesOnUnchanged) {
    // The fireworks (their particles age and relaunch from the random sequence each step) at
    // a 60 Hz presentation rate, so that steps are skipped between presentations.
    setFrameSize(1280, 960);
    ASSERT_TRUE(openFrame());
    const GLuint frame = recgl::state().drawFramebuffer;
    playingSong = 1;
    recgl::setRecording(false);
    for (long c = 0; c < 3590; c += 5) runShowSteps(int32_t(c), true);
    recgl::setRecording(true);
    size_t from = recgl::calls().size();
    runShowSteps(3601, true);  // steps 3586 … 3600 skipped, 3601 drawn
    const std::string drawn = fingerprint(recgl::quads(from));
    ASSERT_GT(recgl::quads(from).size(), 100u) << "stars and sparks";
    const ShowSnapshot after = takeSnapshot();

    EXPECT_EQ(screenshot(frame), drawn) << "the screenshot is not the step shown";
    EXPECT_TRUE(sameShow(takeSnapshot(), after)) << "the screenshot changed the show";
    // The show goes on as if no screenshot was taken: the next step draws what it would have.
    from = recgl::calls().size();
    runShowSteps(3602, true);
    const std::string next = fingerprint(recgl::quads(from));
    restoreSnapshot(after);
    from = recgl::calls().size();
    runShowSteps(3602, true);
    EXPECT_EQ(fingerprint(recgl::quads(from)), next);
}

TEST_F(ScreenshotTest, AFrameThatFollowsTheWindowAfterItsStepIsDrawnStillShowsThatStep) {
    // Paused at 640×480, the window is made larger, then 640×480 again: the frame then holds a
    // scaled copy of the held step, and the screenshot must draw the step again each time.
    setFrameFollowsWindow(true);
    ASSERT_TRUE(openFrame());
    playingSong = 1;
    recgl::setRecording(false);
    for (long c = 0; c < 3590; c += 5) runShowSteps(int32_t(c), true);
    recgl::setRecording(true);
    size_t from = recgl::calls().size();
    runShowSteps(3601, true);
    const std::string drawn = fingerprint(recgl::quads(from));
    for (int width : {1280, 640}) {
        SCOPED_TRACE(width);
        setWindowSize(width, width * 3 / 4);
        presentFrame();
        ASSERT_EQ(frameDrawWidth(), width) << "the frame followed the window";
        from = recgl::calls().size();
        EXPECT_EQ(saveScreenshot(), 1);
        EXPECT_EQ(fingerprint(recgl::quads(from)), drawn) << "the screenshot is not the step held";
        long read = recgl::find("glReadPixels", from);
        ASSERT_GE(read, 0);
        EXPECT_EQ(recgl::calls()[size_t(read)].args[2], 640);
    }
    setFrameFollowsWindow(false);
}

TEST_F(ScreenshotTest, AwaitingTheSongTheScaledScreenshotIsTheTitle) {
    setFrameSize(1920, 1080);
    ASSERT_TRUE(openFrame());
    const GLuint frame = recgl::state().drawFramebuffer;
    size_t from = recgl::calls().size();
    display();  // the title, the song not yet playing
    const std::string title = fingerprint(recgl::quads(from));
    ASSERT_EQ(recgl::quads(from).size(), 6u) << "the title's six tiles";
    EXPECT_EQ(screenshot(frame), title);
}

TEST_F(ScreenshotTest, ThePlainFrameIsReadAsItStands) {
    ASSERT_TRUE(openFrame());
    playingSong = 1;
    runShowSteps(100, true);
    size_t from = recgl::calls().size();
    EXPECT_EQ(saveScreenshot(), 1);
    EXPECT_TRUE(recgl::quads(from).empty()) << "nothing drawn again";
    EXPECT_EQ(recgl::count("glBindFramebuffer", from), 0u);
    EXPECT_EQ(recgl::count("glReadPixels", from), 1u);
}

}  // namespace
