// The music following the show, against a stand-in player in this process (its own task and
// "musicplayerport"; the real listener owns "demoport"): no key ever waits for the player, the
// commands reach it in the order of the keys, a seek names the moment the picture will be at
// when its sound is heard (the audio offset and the player's pace included), a landing too far
// off is sent once more, and a player that does not answer is not asked again until it speaks.
// The show runs on the virtual clock through the recording GL.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "music/listener.h"
#include "music/message.h"
#include "music/playercommand.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/tasks.h"
#include "platform/time.h"
#include "../music/port_helpers.h"
#include "recording_gl.h"
#include "show_state.h"
#include "shell/democlock.h"
#include "shell/keys.h"
#include "shell/musicseek.h"
#include "shell/pause.h"
#include "shell/playerqueue.h"
#include "shell/steps.h"
#include "shell/timeline.h"
#include "platform/window.h"

namespace {

constexpr long songStart = 2000;

// What the stand-in player got, and how it answers.
struct Got {
    int32_t command;
    std::string text;
};

struct StandIn {
    std::mutex lock;
    std::vector<Got> got;
    std::atomic<bool> answers{true};      // false: takes every record and never answers
    std::atomic<long> answerDelayMs{0};   // how long it takes to answer
    std::atomic<bool> reportFirst{false}; // reports a seek's sound before answering it
    std::atomic<bool> ready{false}, leave{false};
    std::vector<Message *> unanswered;
};
StandIn standIn;

void send(const char *port, int32_t command, const std::string &text) {
    SendTextWithin(port, command, text.c_str(), 1000, nullptr);
}

void standInPlayer() {
    MsgPort *port = CreatePort(playerPortName, 0);
    standIn.ready = true;
    while (port && !standIn.leave) {
        WaitPortFor(port, 5);
        while (Message *m = GetMsg(port)) {
            auto *music = reinterpret_cast<MusicMessage *>(m);
            {
                std::lock_guard<std::mutex> hold(standIn.lock);
                standIn.got.push_back({music->command, music->text});
            }
            if (!standIn.answers) {
                standIn.unanswered.push_back(m);
                continue;
            }
            const long ms = seekTextMs(music->text, sizeof music->text);
            if (music->command == commandSeek && ms >= 0) {
                if (standIn.reportFirst) send(demoPortName, commandSongPlays, "seek " + std::to_string(ms));
                std::snprintf(music->text, sizeof music->text, "at %ld %ld", ms, ms);
            }
            if (standIn.answerDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(standIn.answerDelayMs));
            ReplyMsg(m);
        }
    }
    for (Message *m : standIn.unanswered) ReplyMsg(m);
    standIn.unanswered.clear();
    if (port) DeletePort(port);
    Wait(0);
}

void at(long centiseconds) { setVirtualTime(songStart + centiseconds / 100, (centiseconds % 100) * 10000L); }

struct FollowTest : ::testing::Test {
    ScopedPortDirectory ports;
    Task *player = nullptr;

    void SetUp() override {
        useVirtualClock(true);
        at(0);
        freshPlayingShow();
        recgl::setRecording(false);
        forgetMusicSeeks();
        forgetPlayerSilence();
        {
            std::lock_guard<std::mutex> hold(standIn.lock);
            standIn.got.clear();
        }
        standIn.answers = true;
        standIn.answerDelayMs = 0;
        standIn.reportFirst = false;
        standIn.ready = standIn.leave = false;
        listenerStage = listenerStarting;
        subtask = CreateTask(subtaskname, 0, musichandler, 2000, 0);
        ASSERT_TRUE(waitForListener(2000));
        player = CreateTask("stand-in player", 0, standInPlayer, 2000, 0);
        ASSERT_TRUE(eventually([] { return standIn.ready.load(); }));
        playingSong = 1;
        display();  // the song's first frame
    }
    void TearDown() override {
        waitForPlayerCommand(answerWaitMs);
        endPlayerCommands();
        standIn.leave = true;
        DeleteTask(player);
        send(demoPortName, commandQuit, "");
        DeleteTask(subtask);
        subtask = nullptr;
        if (showPaused()) togglePause();
        forgetMusicSeeks();
        playingSong = 0;
        forgetShowSteps();
        setClockShiftMs(0);
        useVirtualClock(false);
        recgl::setRecording(true);
    }
    static std::vector<Got> got() {
        std::lock_guard<std::mutex> hold(standIn.lock);
        return standIn.got;
    }
    // Looks after the player (as every frame and the window's tick do) until done() holds.
    static bool lookAfterPlayerUntil(const std::function<bool()> &done, long ms = 3000) {
        return eventually([&done] {
            lookAfterPlayer();
            return done();
        }, ms);
    }
    // Plays on at one presentation per centisecond up to `cs` of virtual time.
    static void playTo(long cs) {
        for (long c = lastShowStep() + 1; c <= cs; ++c) {
            at(c);
            display();
        }
    }
};

TEST_F(FollowTest, SeekPauseSeekResumeEndsWithPictureAndMusicAtTheSameMoment) {
    playTo(3000);
    standIn.answerDelayMs = 100;  // the first seek is still on its way while the keys go on
    specialKey(keyRight);         // 35 s
    key(keyPause);
    specialKey(keyLeft);          // 30 s again, paused
    key(keyPause);
    EXPECT_EQ(lastShowStep(), 3000);
    EXPECT_EQ(getTime(), 3000) << "the picture stands where the keys left it";
    ASSERT_TRUE(lookAfterPlayerUntil([] { return !playerRequestsPending(); }));
    const std::vector<Got> g = got();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].command, commandSeek);
    EXPECT_EQ(g[1].command, commandPauseResume);
    EXPECT_EQ(g[2].command, commandSeek);
    EXPECT_EQ(g[2].text, "seek " + std::to_string(getTime() * 10L + firstSeekLatencyMs))
        << "the music goes where the show stands when the seek leaves, not where an older key put it";
    EXPECT_EQ(g[3].command, commandPauseResume);
    // Later the clock still runs from 30 s: nothing sets it back to an older seek.
    at(3050);
    while (lastShowStep() < getTime()) display();
    EXPECT_EQ(lastShowStep(), 3050);
}

TEST_F(FollowTest, ASilentPlayerNeverHoldsAKeyOrAFrameAndIsAskedAgainOnlyOnceItSpeaks) {
    playTo(1000);
    standIn.answers = false;
    // Right and Left held for five seconds, 30 repeats a second, a frame after each: the seeks
    // stay among the wheel texts, whose steps cost next to nothing, so that the time a key
    // takes is the time it waits.
    double longestMs = 0;
    long cs = 1000;
    for (int press = 0; press < 150; ++press) {
        const auto start = std::chrono::steady_clock::now();
        specialKey(press % 2 == 0 ? keyRight : keyLeft);
        cs += 3;
        at(cs);
        display();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // A key that waited would take the answer's half second.
    EXPECT_LT(longestMs, 250.0) << "a key or a frame waited for the player";
    ASSERT_TRUE(lookAfterPlayerUntil([] { return playerSilent(); }));
    EXPECT_EQ(got().size(), 1u) << "after the unanswered seek the silent player was not asked again";
    // It speaks (a stopped player let go on reports the seek it found waiting): the music is
    // sent to where the show stands now.
    standIn.answers = true;
    send(demoPortName, commandSongPlays, "seek 1");
    ASSERT_TRUE(lookAfterPlayerUntil([] { return got().size() == 2; }));
    const long sentMs = seekTextMs(got()[1].text.c_str(), got()[1].text.size() + 1);
    EXPECT_EQ(sentMs, getTime() * 10L + firstSeekLatencyMs);
}

TEST_F(FollowTest, AReportThatComesBeforeTheAnswerIsTakenAndTheClockIsNeverSetBack) {
    playTo(2000);
    standIn.reportFirst = true;
    seekWithMusic(5000);
    EXPECT_EQ(getTime(), 5000) << "the show is at its new moment at once";
    ASSERT_TRUE(lookAfterPlayerUntil([] { return !musicFollowing(); }, 400)) << "the report was missed";
    EXPECT_EQ(getTime(), 5000) << "and nothing set the clock back";
}

TEST_F(FollowTest, ASeekNamesWhereThePictureWillBeAndALandingTooFarOffIsSentOnceMore) {
    setClockShiftMs(200);  // the picture 200 ms later than the sound
    at(0);
    display();
    playTo(1500);
    seekWithMusic(4000);
    ASSERT_TRUE(lookAfterPlayerUntil([] { return !playerRequestsPending(); }));
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0].text, "seek " + std::to_string(40000 + 200 + firstSeekLatencyMs))
        << "the moment, the offset and the player's first pace";
    // The sound of it is heard 80 ms after the seek: the picture is 48 ms ahead.
    at(1500 + 8);
    send(demoPortName, commandSongPlays, got()[0].text);
    ASSERT_TRUE(lookAfterPlayerUntil([] { return got().size() == 2; })) << "the music was not sent again";
    EXPECT_EQ(seekLatencyMs(), 80) << "the player's pace, learnt";
    const long second = seekTextMs(got()[1].text.c_str(), got()[1].text.size() + 1);
    EXPECT_EQ(second, getTime() * 10L + 200 + 80);
    // That one lands where it should: nothing more is sent.
    at(1500 + 16);
    send(demoPortName, commandSongPlays, got()[1].text);
    ASSERT_TRUE(lookAfterPlayerUntil([] { return !musicFollowing(); }));
    for (int i = 0; i < 20; ++i) lookAfterPlayer();
    EXPECT_EQ(got().size(), 2u);
}

}  // namespace
