// Start-up order, the window's failure path, and the keys.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/texture.h"
#include "platform/frame.h"
#include "platform/window.h"
#include "platform/desktop/process.h"
#include "recording_gl.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "testfiles.h"

namespace {

// -1 means the exit hook was never called; recordExit stands in for ending the process, so
// demoMain returns to the test.
int exitStatus = -1;
void recordExit(int status) { exitStatus = status; }

// Each test runs the program in a fresh temporary directory with every texture slot emptied, so
// loaded names come only from this run.
struct StartupTest : ::testing::Test {
    std::string dir;
    void SetUp() override {
        recgl::reset();
        dir = makeTempDir();
        exitStatus = -1;
        setExitHook(recordExit);
        for (auto &slot : texture) slot = TiledTexture{};
    }
    void TearDown() override {
        setExitHook(nullptr);
        removeTree(dir);
    }
    // demoMain sees only the program name as argv; the working directory is restored when cwd goes
    // out of scope.
    int run() {
        ScopedWorkingDir cwd(dir);
        // A mutable array because argv needs non-const char pointers.
        char name[] = "corvalis";
        char *argv[] = {name, nullptr};
        return demoMain(1, argv);
    }
};

// Lines of a captured stream.
std::vector<std::string> lines(const std::string &text) {
    // Text after the last newline is dropped, so "a\nb" gives {"a"} and an empty string gives no
    // lines.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

TEST_F(StartupTest, OpensTheWindowInitialisesAndEntersTheLoopInOrder) {
    testing::internal::CaptureStderr();
    run();
    std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());
    // At least three lines, so that front, [1] and back are distinct checks.
    ASSERT_GE(err.size(), 3u);
    EXPECT_EQ(err.front(), "Corvalis v1.0");
    EXPECT_EQ(err[1], "Setting up MiniGL parameters...");
    EXPECT_EQ(err.back(), "Setup completed!");

    const auto &g = recgl::glut();
    EXPECT_EQ(g.displayMode, unsigned(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH));
    EXPECT_EQ(g.windowWidth, 640);
    EXPECT_EQ(g.windowHeight, 480);
    EXPECT_EQ(g.title, "Corvalis v1.0");
    EXPECT_EQ(g.mainLoops, 1);
    EXPECT_NE(g.display, nullptr);
    EXPECT_NE(g.idle, nullptr);
    EXPECT_NE(g.keyboard, nullptr);
    // Two swaps of cleared buffers happen at start-up, before the loop draws anything.
    EXPECT_EQ(g.swaps, 2) << "both buffers cleared before the first frame";

    // Window first, then init's fixed state, blending off, the callbacks in order, the loop.
    long window = recgl::find("glutCreateWindow");
    // find returns the first match, so this is the earliest glDisable recorded.
    long depthOff = recgl::find("glDisable");
    long displayFunc = recgl::find("glutDisplayFunc");
    ASSERT_GE(window, 0);
    EXPECT_LT(recgl::find("glutInit"), window);
    EXPECT_LT(window, recgl::find("glClearColor"));
    EXPECT_LT(depthOff, displayFunc);
    EXPECT_LT(displayFunc, recgl::find("glutIdleFunc"));
    EXPECT_LT(recgl::find("glutIdleFunc"), recgl::find("glutKeyboardFunc"));
    EXPECT_LT(recgl::find("glutKeyboardFunc"), recgl::find("glutMainLoop"));

    const auto &s = recgl::state();
    EXPECT_FALSE(s.blend) << "blending is off when the first frame starts";
    EXPECT_FALSE(s.depthTest);
    EXPECT_TRUE(s.texture2d);
    EXPECT_EQ(s.texEnvMode, GL_MODULATE);
    EXPECT_EQ(s.clearColor, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(s.boundTexture, texture[slotSprites].first);
    EXPECT_EQ(s.errors, 0);
}

// Only two of the pictures exist, both 4×4 black; recgl hands out texture names in load order, so
// the absent font keeps 0 and the two files get 1 and 2.
TEST_F(StartupTest, LoadsTheEightSlotsInOrderWithTheirAlphaModes) {
    // Two pictures present: slot 1 (black transparent) and slot 5 (opaque).
    std::vector<unsigned char> black(4 * 4 * 3, 0);
    mkdir((dir + "/gfx").c_str(), 0700);
    writeFile(dir + "/gfx/gfx2.pbm", ppmFile(4, 4, black));
    writeFile(dir + "/gfx/lsd.pbm", ppmFile(4, 4, black));
    testing::internal::CaptureStderr();
    run();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture[slotFont].first, 0u);
    EXPECT_EQ(texture[slotSprites].first, 1u);
    EXPECT_EQ(texture[slotOverlay2].first, 2u);
    // pixels[3] is the first pixel's alpha: 0 where black is made transparent, 255 where the
    // picture stays opaque.
    EXPECT_EQ(recgl::textures().at(1).pixels[3], 0) << "slot 1 makes black transparent";
    EXPECT_EQ(recgl::textures().at(2).pixels[3], 255) << "slot 5 keeps every pixel opaque";
    EXPECT_EQ(recgl::state().boundTexture, 1u);
}

// A create-window result of -1 makes start-up report the failure and call the exit hook with 1;
// since the hook returns, demoMain returns a non-zero status too.
TEST_F(StartupTest, WindowThatCannotBeCreatedIsReportedAsAFailure) {
    recgl::glut().createWindowResult = -1;
    testing::internal::CaptureStderr();
    int rc = run();
    std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(exitStatus, 1);
    EXPECT_NE(rc, 0);
    ASSERT_EQ(err.size(), 2u);
    EXPECT_EQ(err[0], "Corvalis v1.0");
    EXPECT_NE(err[1].find("Cannot open the window"), std::string::npos);
    EXPECT_EQ(recgl::find("glutMainLoop"), -1);
    EXPECT_EQ(recgl::find("glClearColor"), -1) << "init must not run without a window";
}

TEST_F(StartupTest, FullScreenStartGoesThroughTheFKeySoThatTheFirstFReturnsToTheWindow) {
    testing::internal::CaptureStderr();
    run();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recgl::find("glutFullScreen"), -1) << "a window unless asked";

    // The log is reset so finds below see only the full-screen run.
    recgl::reset();
    setStartFullScreen(true);
    testing::internal::CaptureStderr();
    run();
    testing::internal::GetCapturedStderr();
    // Turned off straight away so later runs start windowed.
    setStartFullScreen(false);
    long full = recgl::find("glutFullScreen");
    ASSERT_GE(full, 0);
    EXPECT_TRUE(recgl::glut().fullScreen);
    EXPECT_LT(recgl::find("glutCreateWindow"), full);
    EXPECT_LT(full, recgl::find("glutMainLoop"));
    // After a full-screen start, the first 'f' leaves full screen instead of entering it again.
    key('f');
    EXPECT_FALSE(recgl::glut().fullScreen) << "the key knows the window started full screen";
    EXPECT_GT(recgl::find("glutLeaveFullScreen"), full);
}

// Framebuffer objects are disabled before openFrame, and the log is reset after it, so each key
// test starts from an empty log; CORVALIS_RAM sends the screenshot to the temporary directory.
struct KeyTest : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // A window without the offscreen frame, whatever an earlier test opened.
        recgl::setFramebufferObjects(false);
        openFrame();
        recgl::reset();
        exitStatus = -1;
        setExitHook(recordExit);
        dir = makeTempDir();
        setenv("CORVALIS_RAM", dir.c_str(), 1);
    }
    void TearDown() override {
        setExitHook(nullptr);
        unsetenv("CORVALIS_RAM");
        removeTree(dir);
    }
};

TEST_F(KeyTest, UpperCaseAndOtherKeysDoNothing) {
    // Upper-case F and S must not act as f and s; 155 checks a byte above 127.
    const unsigned char others[] = {'F', 'S', 'q', ' ', 'e', '\r', 155};
    for (unsigned char c : others) key(c);
    EXPECT_TRUE(recgl::calls().empty()) << recgl::dump();
    EXPECT_EQ(exitStatus, -1);
}

TEST_F(KeyTest, FTogglesFullScreenAndBack) {
    key('f');
    EXPECT_TRUE(recgl::glut().fullScreen);
    key('f');
    EXPECT_FALSE(recgl::glut().fullScreen);
    EXPECT_EQ(recgl::names(), (std::vector<std::string>{"glutFullScreen", "glutLeaveFullScreen"}));
}

TEST_F(KeyTest, SWritesTheScreenshotFromTheBackBuffer) {
    key('s');
    // The back buffer is selected and a redisplay posted before the pixels are read.
    EXPECT_EQ(recgl::names(), (std::vector<std::string>{"glDrawBuffer", "glutPostRedisplay", "glReadPixels"}));
    EXPECT_EQ(recgl::calls()[0].args[0], GL_BACK);
    // 921615 bytes: 640×480×3 = 921600 pixel bytes plus a 15-byte header.
    EXPECT_EQ(readFile(dir + "/screenshot.ppm").size(), 921615u);
}

TEST_F(KeyTest, EscapeEndsTheProgramWithStatusZero) {
    key(27);
    EXPECT_EQ(exitStatus, 0);
}

// Calls are forgotten after runWindow so the log holds only what the idle callback does.
TEST(Idle, OnlyAsksForTheNextFrame) {
    recgl::reset();
    runWindow(WindowHandlers{showFrame, key, specialKey});
    recgl::forgetCalls();
    recgl::glut().idle();
    EXPECT_EQ(recgl::names(), (std::vector<std::string>{"glutPostRedisplay"}));
}

}  // namespace
