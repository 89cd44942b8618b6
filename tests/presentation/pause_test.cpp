// Space: the demo clock through its pause and resume modes, the player told with command 3
// (without the key waiting for it), no frame drawn while paused (the held frame shown again
// instead), nothing before the song.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "music/listener.h"
#include "music/message.h"
#include "music/playercommand.h"
#include "platform/frame.h"
#include "platform/desktop/ports.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "shell/keys.h"
#include "shell/musicseek.h"
#include "shell/pause.h"
#include "shell/playerqueue.h"
#include "shell/steps.h"
#include "testfiles.h"

namespace {

// A stand-in for the player's "musicplayerport": answers every record unchanged and keeps the
// commands it got, in order.
struct FakePlayer {
    int listenFd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex lock;
    std::vector<int32_t> received;

    // The commands received so far, in order.
    std::vector<int32_t> commands() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }

    void start(const std::string &portDir) {
        std::string path = portDir + "/" + playerPortName;
        listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(bind(listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(listenFd, 4), 0);
        thread = std::thread([this] {
            while (!done) {
                int fd = accept(listenFd, nullptr, nullptr);
                if (fd < 0) return;
                unsigned char record[portRecordSize];
                size_t got = 0;
                while (got < sizeof record) {
                    ssize_t n = read(fd, record + got, sizeof record - got);
                    if (n <= 0) break;
                    got += size_t(n);
                }
                if (got == sizeof record) {
                    int32_t command;
                    std::memcpy(&command, record + 20, 4);
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        received.push_back(command);
                    }
                    (void)!write(fd, record, sizeof record);
                }
                close(fd);
            }
        });
    }
    void stop() {
        done = true;
        if (listenFd >= 0) shutdown(listenFd, SHUT_RDWR);
        if (thread.joinable()) thread.join();
        if (listenFd >= 0) close(listenFd);
    }
};

struct PauseTest : ::testing::Test {
    std::string portDir = makeTempDir();
    FakePlayer player;
    void SetUp() override {
        recgl::reset();
        usePortDirectory(portDir);
        useVirtualClock(true);
        setVirtualTime(5000, 0);
        getTimeWithStatus(clockReset);
        playingSong = 1;
        setPresentToWindow(true);
        ASSERT_TRUE(openFrame());
        player.start(portDir);
        forgetMusicSeeks();
        forgetPlayerSilence();
    }
    void TearDown() override {
        if (showPaused()) togglePause();
        player.stop();
        playingSong = 0;
        useVirtualClock(false);
        usePortDirectory("");
        removeTree(portDir);
    }
};

TEST_F(PauseTest, SpaceHoldsTheClockAndThePlayerAndResumesBothWhereTheyStood) {
    setVirtualTime(5012, 340000);  // 12.34 s into the song
    ASSERT_EQ(getTime(), 1234);
    key(keyPause);
    EXPECT_TRUE(showPaused());
    EXPECT_EQ(recgl::glut().idle, nullptr) << "no frames are asked for while paused";

    // The clock's own contract: reads go on between pause and resume ...
    setVirtualTime(5019, 0);
    EXPECT_EQ(getTime(), 1900);
    // ... and the resume cuts the paused time out.
    key(keyPause);
    EXPECT_FALSE(showPaused());
    EXPECT_EQ(getTime(), 1234);
    EXPECT_NE(recgl::glut().idle, nullptr) << "frames are asked for again";
    setVirtualTime(5020, 0);
    EXPECT_EQ(getTime(), 1334);

    // The commands follow without the keys waiting for them, in order, as the frames and the
    // window's tick look after the player.
    for (int i = 0; i < 400 && player.commands().size() < 2; ++i) {
        lookAfterPlayer();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(player.commands(), (std::vector<int32_t>{commandPauseResume, commandPauseResume}));
}

TEST_F(PauseTest, WhilePausedTheDisplayCallbackShowsTheHeldFrameWithoutDrawing) {
    key(keyPause);
    ASSERT_TRUE(showPaused());
    setWindowSize(1920, 1080);  // a resize while paused asks for a redisplay
    size_t from = recgl::calls().size();
    const long stepsBefore = stepCounts().run;
    setVirtualTime(5030, 0);  // the clock reads on while paused: still no step may run
    showFrame();
    EXPECT_EQ(stepCounts().run, stepsBefore);
    EXPECT_EQ(recgl::count("glBegin", from), 0u) << recgl::dump(from);
    EXPECT_EQ(recgl::count("glClear", from), 1u) << "only the window's bars";
    EXPECT_EQ(recgl::count("glBlitFramebuffer", from), 1u);
    EXPECT_EQ(recgl::count("glutSwapBuffers", from), 1u);
    setWindowSize(640, 480);
}

TEST_F(PauseTest, BeforeTheSongPlaysSpaceDoesNothing) {
    playingSong = 0;
    key(keyPause);
    EXPECT_FALSE(showPaused());
    EXPECT_EQ(recgl::find("glutIdleFunc"), -1);
    EXPECT_TRUE(player.commands().empty());
}

TEST_F(PauseTest, APauseWithThePlayerGoneStillHoldsThePicture) {
    player.stop();
    key(keyPause);
    EXPECT_TRUE(showPaused());
    key(keyPause);
    EXPECT_FALSE(showPaused());
}

}  // namespace
