// The real music player as a process, with "demoport" served by this test and SDL's dummy
// driver: its reports, its port, the stop command and the stop signals, songs it cannot play,
// no audio device, a demo that goes away, and the socket file a killed player leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "music/message.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/tasks.h"
#include "process_helpers.h"
#include "test_paths.h"

namespace {

// "demoport" in the test: notes every report and answers it; leaves on −99.
std::mutex reportLock;
// Notified under reportLock each time a report is stored, so reportsAfter can wake as soon as
// enough reports have come.
std::condition_variable reportCame;
std::vector<int32_t> reports;
// Raised right after CreatePort, whether or not the port was made, so the spin in startRecorder
// ends either way.
std::atomic<bool> demoPortReady{false};

// Tests compare exact report sequences, so each player run must start from an empty list.
void forgetReports() {
    std::lock_guard<std::mutex> hold(reportLock);
    reports.clear();
}

void demoPortRecorder() {
    MsgPort *port = CreatePort(demoPortName, 0);
    demoPortReady = true;
    // If the port could not be made, the loop is skipped and the task goes straight to cleanup.
    bool done = !port;
    while (!done) {
        Wait(1u << port->mp_SigBit);
        while (Message *m = GetMsg(port)) {
            int32_t command = reinterpret_cast<MusicMessage *>(m)->command;
            // The reply comes before anything else, so the sender's SendMessage returns; -99 is
            // answered too, which lets stopRecorder's own SendMessage return.
            ReplyMsg(m);
            // -99 is the leave marker and is never recorded; continue lets the rest of the queue
            // drain before the loop ends.
            if (command == -99) {
                done = true;
                continue;
            }
            std::lock_guard<std::mutex> hold(reportLock);
            reports.push_back(command);
            reportCame.notify_all();
        }
    }
    DeletePort(port);
    Wait(0);
}

struct PlayerProcessTest : ::testing::Test {
    // A fresh directory per test holds both the port sockets and the player's stderr file.
    std::string dir = freshDir();
    std::string errFile = dir + "/player.err";
    Task *recorder = nullptr;
    Process player;

    void SetUp() override {
        // This process and the player (through CORVALIS_PORTS in startPlayer) point at the same
        // dir/ports, so demoport and musicplayerport meet there.
        usePortDirectory(dir + "/ports");
        mkdir((dir + "/ports").c_str(), 0700);
        forgetReports();
        // demoport must exist before any player starts; WithNoDemoportItLeavesAtOnce removes it
        // again first.
        startRecorder();
    }
    void TearDown() override {
        // The player is ended before demoport goes, so it cannot react to demoport vanishing while
        // the test is being torn down.
        killAndReap(player);
        stopRecorder();
        usePortDirectory("");
        removeDir(dir);
    }
    void startRecorder() {
        demoPortReady = false;
        recorder = CreateTask("demoport recorder", 0, demoPortRecorder, 2000, 0);
        ASSERT_TRUE(recorder);
        while (!demoPortReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stopRecorder() {
        // A null recorder makes a second call do nothing, which is needed because tests call
        // stopRecorder themselves and TearDown calls it again.
        if (!recorder) return;
        SendMessage(demoPortName, -99);
        DeleteTask(recorder);
        recorder = nullptr;
    }
    // The port directory is appended to whatever env is given, so a caller replacing the audio
    // driver still gets the shared ports.
    void startPlayer(const std::string &song, std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"}) {
        env.push_back("CORVALIS_PORTS=" + dir + "/ports");
        StartOptions options;
        options.env = env;
        options.errFile = errFile;
        player = startProcess({playerPath(), song}, options);
        ASSERT_GT(player.pid, 0);
    }
    // The reports so far, once there are at least n of them or ms have passed.
    std::vector<int32_t> reportsAfter(size_t n, long ms) {
        std::unique_lock<std::mutex> hold(reportLock);
        // The predicate stops the wait once n reports are there; on timeout the shorter list is
        // returned, so an exact comparison fails showing what did come.
        reportCame.wait_for(hold, std::chrono::milliseconds(ms), [n] { return reports.size() >= n; });
        return reports;
    }
    bool socketFileExists(const char *name) {
        struct stat st;
        return lstat((dir + "/ports/" + name).c_str(), &st) == 0;
    }
};

TEST_F(PlayerProcessTest, ReportsLoadingThenPlayingAnswersItsPortAndStopsOnTwo) {
    startPlayer(shortSong());
    EXPECT_EQ(reportsAfter(2, 10000), (std::vector<int32_t>{commandSongLoading, commandSongPlays}));
    EXPECT_TRUE(portIsServed(playerPortName));
    // The player answers any other command by echoing its value and keeps playing.
    for (int32_t other : {4, -1, 0, 1, 12345}) EXPECT_EQ(SendMessage(playerPortName, other), other);
    EXPECT_TRUE(isRunning(player.pid)) << "only 2 stops it";

    EXPECT_EQ(SendMessage(playerPortName, commandStop), commandStop);
    // The first two are the reports already seen; the third, 2, is the report that the song
    // stopped.
    EXPECT_EQ(reportsAfter(3, 3000), (std::vector<int32_t>{1, 0, 2}));
    int status = waitForExit(player.pid, 1000);
    player.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(socketFileExists(playerPortName)) << "its port is removed";
    EXPECT_EQ(readText(errFile), "");
}

TEST_F(PlayerProcessTest, AStopSignalEndsTheSongLikeTheStopCommandWithAReportOfTwo) {
    // kill, Ctrl-C in the player's terminal, a terminal closed under it
    for (int stopSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(stopSignal));
        // Each signal gets a new player, so the reports of the previous one are dropped.
        forgetReports();
        startPlayer(shortSong());
        ASSERT_EQ(reportsAfter(2, 10000), (std::vector<int32_t>{commandSongLoading, commandSongPlays}));
        kill(player.pid, stopSignal);
        EXPECT_EQ(reportsAfter(3, 3000), (std::vector<int32_t>{1, 0, 2})) << "the demo is told the song stopped";
        int status = waitForExit(player.pid, 2000);
        player.pid = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_FALSE(socketFileExists(playerPortName)) << "its port is removed";
    }
}

TEST_F(PlayerProcessTest, SongItCannotPlayIsOneLineAReportOfTwoAndAFailure) {
    // The four cases: no file, plain text, the song cut in half, and an empty file.
    std::string song = readText(shortSong());
    writeText(dir + "/notes.xm", "these are not the notes you are looking for\n");
    writeText(dir + "/cut.xm", song.substr(0, song.size() / 2));
    writeText(dir + "/empty.xm", "");
    const char *songs[] = {"missing.xm", "notes.xm", "cut.xm", "empty.xm"};
    for (const char *name : songs) {
        SCOPED_TRACE(name);
        forgetReports();
        startPlayer(dir + "/" + name);
        int status = waitForExit(player.pid, 5000);
        player.pid = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
        // Loading is reported, then stopped, with no playing report between them.
        EXPECT_EQ(reportsAfter(2, 1000), (std::vector<int32_t>{commandSongLoading, commandSongStopped}));
        std::string err = readText(errFile);
        // Exactly one line on stderr, starting with the player's name.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.find("sdlmusicplayer: "), 0u) << err;
        EXPECT_FALSE(socketFileExists(playerPortName));
    }
}

TEST_F(PlayerProcessTest, WithoutAnAudioDeviceItSaysSoAndPlaysSilently) {
    // The env replaces the default, so the dummy driver is not offered and opening the device
    // fails.
    startPlayer(shortSong(), {"SDL_AUDIODRIVER=no-such-driver"});
    EXPECT_EQ(reportsAfter(2, 10000), (std::vector<int32_t>{commandSongLoading, commandSongPlays}));
    std::string err = readText(errFile);
    EXPECT_EQ(err.find("sdlmusicplayer: no audio device"), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(SendMessage(playerPortName, commandStop), commandStop);
}

TEST_F(PlayerProcessTest, LeavesWithinASecondOnceDemoportIsGone) {
    startPlayer(shortSong());
    ASSERT_EQ(reportsAfter(2, 10000).size(), 2u);
    // With demoport gone, the player has to notice and leave within a second.
    stopRecorder();
    int status = waitForExit(player.pid, 1000);
    EXPECT_NE(status, -1) << "still running a second after demoport went";
    player.pid = 0;
    EXPECT_FALSE(socketFileExists(playerPortName));
}

TEST_F(PlayerProcessTest, WithNoDemoportItLeavesAtOnce) {
    stopRecorder();
    startPlayer(shortSong());
    int status = waitForExit(player.pid, 1000);
    player.pid = 0;
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_FALSE(socketFileExists(playerPortName));
}

// Voluntary context switches of the process's main thread so far: each wake-up of its loop.
long mainThreadWakeUps(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

TEST_F(PlayerProcessTest, PausedAfterASeekItWaitsItsUsualIntervalAndReportsTheSeekAtTheResume) {
    startPlayer(shortSong());
    ASSERT_EQ(reportsAfter(2, 10000), (std::vector<int32_t>{commandSongLoading, commandSongPlays}));
    ASSERT_EQ(SendMessage(playerPortName, commandPauseResume), commandPauseResume);
    std::string answer;
    ASSERT_EQ(SendTextWithin(playerPortName, commandSeek, "seek 1000", 1000, &answer), commandSeek);
    EXPECT_EQ(answer.rfind("at 1000 ", 0), 0u) << answer;
    // The seek's sound comes only after the resume: meanwhile the player looks after the demo at
    // its usual pace (about five times a second), not every 2 ms with a connection each time.
    const long before = mainThreadWakeUps(player.pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // About five wake-ups a second gives roughly 5 here; polling every 2 ms would give about 500,
    // far over the bound of 50.
    const long woke = mainThreadWakeUps(player.pid) - before;
    // Checked only after the sleep, so the one-second window is always measured before the test
    // can stop.
    ASSERT_GE(before, 0);
    EXPECT_LT(woke, 50) << "the paused player polled for the seek's sound";
    // A 100 ms wait that should still find only the two reports from the start.
    EXPECT_EQ(reportsAfter(3, 100).size(), 2u) << "no report while paused";
    ASSERT_EQ(SendMessage(playerPortName, commandPauseResume), commandPauseResume);
    // The third report, playing, comes only after the resume.
    EXPECT_EQ(reportsAfter(3, 3000), (std::vector<int32_t>{commandSongLoading, commandSongPlays, commandSongPlays}))
        << "the seek's report once its sound is heard, after the resume";
    EXPECT_EQ(SendMessage(playerPortName, commandStop), commandStop);
}

TEST_F(PlayerProcessTest, StaleSocketFileOfAKilledPlayerDoesNotStopTheNextOne) {
    startPlayer(shortSong());
    ASSERT_EQ(reportsAfter(2, 10000).size(), 2u);
    killAndReap(player);
    // SIGKILL gives the player no chance to unlink its socket file.
    ASSERT_TRUE(socketFileExists(playerPortName)) << "a killed player leaves its socket file";
    // The file is there but nothing is listening on it.
    EXPECT_FALSE(portIsServed(playerPortName));

    forgetReports();
    // The new player has to take the port even though the stale file still sits at its path.
    startPlayer(shortSong());
    EXPECT_EQ(reportsAfter(2, 10000), (std::vector<int32_t>{commandSongLoading, commandSongPlays}));
    EXPECT_EQ(SendMessage(playerPortName, commandStop), commandStop);
    EXPECT_NE(waitForExit(player.pid, 1000), -1);
    player.pid = 0;
}

}  // namespace
