// The keys against the faults a read of the code found: Space with a player that takes the
// command and never answers (stopped, or stuck in its audio device), and s while the show's
// offscreen frame is bound. Checked in-process with the recording GL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "music/listener.h"
#include "music/message.h"
#include "music/playercommand.h"
#include "platform/frame.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/process.h"
#include "recording_gl.h"
#include "shell/keys.h"
#include "shell/musicseek.h"
#include "shell/pause.h"
#include "shell/playerqueue.h"
#include "testfiles.h"

namespace {

// "musicplayerport" of a player that takes every record and never answers, holding each
// connection open, as a stopped player's queue does; release() lets the senders see the end.
struct SilentPlayer {
    int listenFd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex lock;
    std::vector<int> held;
    std::atomic<int> records{0};

    void start(const std::string &path) {
        listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(bind(listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(listenFd, 16), 0);
        thread = std::thread([this] {
            while (!done) {
                pollfd p{listenFd, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                int fd = accept(listenFd, nullptr, nullptr);
                if (fd < 0) continue;
                unsigned char record[portRecordSize];
                size_t got = 0;
                while (got < sizeof record) {
                    ssize_t n = read(fd, record + got, sizeof record - got);
                    if (n <= 0) break;
                    got += size_t(n);
                }
                if (got == sizeof record) records++;
                std::lock_guard<std::mutex> hold(lock);
                held.push_back(fd);
            }
        });
    }
    void release() {
        std::lock_guard<std::mutex> hold(lock);
        for (int fd : held) close(fd);
        held.clear();
    }
    void stop() {
        done = true;
        if (thread.joinable()) thread.join();
        release();
        if (listenFd >= 0) close(listenFd);
        listenFd = -1;
    }
};

int exitStatus = -1;
void recordExit(int status) { exitStatus = status; }

struct SilentPlayerKeys : ::testing::Test {
    std::string dir = makeTempDir();
    SilentPlayer player;
    void SetUp() override {
        recgl::reset();
        usePortDirectory(dir);
        setExitHook(recordExit);
        exitStatus = -1;
        playingSong = 1;
        player.start(dir + "/" + playerPortName);
        forgetMusicSeeks();
        forgetPlayerSilence();
    }
    void TearDown() override {
        player.stop();
        // The command still on its way (its connection just closed) ends here, not in the
        // next test, where its silence would count as that test's.
        waitForPlayerCommand(answerWaitMs);
        if (showPaused()) togglePause();
        playingSong = 0;
        setExitHook(nullptr);
        usePortDirectory("");
        removeTree(dir);
    }
    // Presses the key on a thread of its own, as the main loop would: the milliseconds it took,
    // or −1 when it had not returned after 3 s (the player is then let go, so that it returns).
    long pressTimed(unsigned char code) {
        auto start = std::chrono::steady_clock::now();
        std::future<void> pressed = std::async(std::launch::async, [code] { key(code); });
        if (pressed.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            player.release();
            pressed.wait();
            return -1;
        }
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
};

// Looks after the player, as the frames and the window's tick do, until done() or the time is up.
bool lookAfterPlayerUntil(const std::function<bool()> &done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        lookAfterPlayer();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(SilentPlayerKeys, SpacePausesAndResumesTheShowAtOnceTheCommandsFollowInPairs) {
    long pausing = pressTimed(keyPause);
    EXPECT_NE(pausing, -1) << "Space hung: no frame, no key, no way out";
    EXPECT_LT(pausing, 100) << "Space waited for the player";
    EXPECT_TRUE(showPaused()) << "the picture is held even though the player did not answer";
    long resuming = pressTimed(keyPause);
    EXPECT_NE(resuming, -1) << "Space hung: no frame, no key, no way out";
    EXPECT_LT(resuming, 100) << "Space waited for the player";
    EXPECT_FALSE(showPaused());
    // The resume leaves once the pause has had its half second: a player that was only stopped
    // finds both waiting when it goes on, and stays in step.
    EXPECT_TRUE(lookAfterPlayerUntil([this] { return player.records == 2; }, 3)) << "pause, then resume, both sent";
}

TEST_F(SilentPlayerKeys, AfterAnUnansweredCommandTheWayOutTreatsThePlayerAsGone) {
    ASSERT_NE(pressTimed(keyPause), -1);
    ASSERT_TRUE(lookAfterPlayerUntil([] { return playerSilent(); }, 3)) << "the pause went unanswered";
    long leaving = pressTimed(keyEscape);
    EXPECT_NE(leaving, -1) << "Escape hung";
    EXPECT_LT(leaving, 400) << "the way out waited for the silent player again";
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(player.records, 1) << "no stop command for a player that does not answer";
}

// The s key's draw buffer is one the bound framebuffer has: the window's back buffer, or,
// while the offscreen frame is bound, its colour buffer (GL_BACK is an error there).
TEST(ScreenshotKey, SelectsTheBackBufferOfTheShowsFrameWithoutAGlError) {
    std::string ram = makeTempDir();
    setenv("CORVALIS_RAM", ram.c_str(), 1);
    for (bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "offscreen frame" : "window");
        recgl::reset();
        recgl::setFramebufferObjects(offscreen);
        ASSERT_EQ(openFrame(), offscreen);
        size_t from = recgl::calls().size();
        key(keyScreenshot);
        long draw = recgl::find("glDrawBuffer", from);
        ASSERT_GE(draw, 0) << "the s key keeps its glDrawBuffer call";
        GLenum buffer = GLenum(recgl::calls()[size_t(draw)].args[0]);
        if (recgl::state().drawFramebuffer == 0)
            EXPECT_EQ(buffer, GLenum(GL_BACK));
        else
            EXPECT_EQ(buffer, GLenum(GL_COLOR_ATTACHMENT0)) << "GL_BACK is not a buffer of a framebuffer object";
        EXPECT_GE(recgl::find("glReadPixels", from), draw);
        EXPECT_EQ(readFile(ram + "/screenshot.ppm").size(), 921615u);
    }
    recgl::reset();
    unsetenv("CORVALIS_RAM");
    removeTree(ram);
}

}  // namespace
