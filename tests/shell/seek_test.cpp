// Seeking and frame stepping through the recording GL on the virtual clock: the frame shown
// after a seek forward or back, or a step, is the frame of one frame per centisecond at that
// moment, in every phase of the show; the clock reads the moment afterwards, paused or not;
// the keys, and the chapters of Page Up and Page Down.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
#include "platform/window.h"
#include "platform/desktop/ports.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "show_state.h"
#include "shell/democlock.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "shell/seek.h"
#include "shell/snapshot.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {

constexpr long songStart = 1000;
// A presentation's budget here: what a presentation does is checked, not how long it takes.
constexpr long unhurriedUs = 60 * 1000000L;

// Every quad drawn since the log was last forgotten.
std::string drawn() { return quadFingerprint(recgl::quads()); }

void at(long centiseconds) { setVirtualTime(songStart + centiseconds / 100, (centiseconds % 100) * 10000L); }

// The show as start-up leaves it, the song just started; long runs keep only the quads drawn.
void freshShow() {
    at(0);
    freshPlayingShow();
    recgl::setCallLog(false);
}

// Two moments in each phase of the show, and past the song's first end.
const std::vector<int32_t> moments = {120,   450,   1000,  1599,  1600,  2300,  2700,  4000,  5100,  7000,  8900,
                                      10500, 12400, 13900, 14400, 17000, 19960, 20000, 20160, 20300, 28000};

// What one frame per centisecond draws at each moment, and the show's state after it.
struct Reference {
    std::map<int32_t, std::string> frames;
    std::map<int32_t, ShowSnapshot> states;
};

const Reference &reference() {
    static const Reference r = [] {
        Reference ref;
        freshShow();
        for (int32_t c = 0; c <= moments.back(); ++c) {
            at(c);
            recgl::forgetCalls();
            display();
            if (std::find(moments.begin(), moments.end(), c) != moments.end()) {
                ref.frames[c] = drawn();
                ref.states[c] = takeSnapshot();
            }
        }
        return ref;
    }();
    return r;
}

struct SeekTest : ::testing::Test {
    // No player here: the seeks' commands find no port and go nowhere.
    const std::string ports = testing::TempDir() + "corvalis-seek-ports";
    void SetUp() override {
        std::filesystem::create_directories(ports);
        std::filesystem::permissions(ports, std::filesystem::perms::owner_all);
        usePortDirectory(ports);
        useVirtualClock(true);
        setPresentationBudgetUs(unhurriedUs);
        reference();
        freshShow();
        at(0);
        display();  // the first frame of the song
    }
    void TearDown() override {
        playingSong = 0;
        forgetShowSteps();
        setPresentationBudgetUs(catchUpBudgetUs);
        useVirtualClock(false);
        recgl::setCallLog(true);
        usePortDirectory("");
        std::filesystem::remove_all(ports);
    }
    // Seeks to the moment; what the seek drew.
    static std::string seekTo(int32_t target) {
        recgl::forgetCalls();
        seekShow(target);
        return drawn();
    }
};

TEST_F(SeekTest, ForwardAndBackTheFrameIsTheFrameOfThatMoment) {
    // Forward through every phase, then back and forth across the show.
    std::vector<int32_t> order = moments;
    for (int32_t m : {120, 28000, 14400, 2700, 20160, 20000, 450, 10500, 19960, 1600}) order.push_back(m);
    for (int32_t m : order) {
        SCOPED_TRACE("seek to " + std::to_string(m) + " from " + std::to_string(lastShowStep()));
        ASSERT_EQ(seekTo(m), reference().frames.at(m));
        EXPECT_TRUE(sameShow(takeSnapshot(), reference().states.at(m)));
        EXPECT_EQ(getTime(), m) << "the clock reads the moment";
    }
}

TEST_F(SeekTest, TheShowPlaysOnFromTheMomentSoughtAsIfItHadPlayedThere) {
    seekShow(2290);  // the virtual clock stands at the song's start: the seek makes it read 2290
    recgl::forgetCalls();
    at(10);          // 10 centiseconds later
    display();
    EXPECT_EQ(lastShowStep(), 2300);
    EXPECT_EQ(drawn(), reference().frames.at(2300));
}

TEST_F(SeekTest, FrameStepsPauseFirstAndGoOneCentisecondEitherWay) {
    seekShow(1599);
    recgl::forgetCalls();
    key(keyStepForward);
    EXPECT_TRUE(showPaused());
    EXPECT_EQ(recgl::glut().idle, nullptr) << "stepping paused the show";
    ASSERT_EQ(lastShowStep(), 1600);
    EXPECT_EQ(drawn(), reference().frames.at(1600));
    recgl::forgetCalls();
    key(keyStepBack);
    ASSERT_EQ(lastShowStep(), 1599);
    EXPECT_EQ(drawn(), reference().frames.at(1599));
    recgl::forgetCalls();
    key(keyStepForward);
    EXPECT_EQ(drawn(), reference().frames.at(1600));
    // Seeks while paused stay paused; the resume goes on from the frame shown.
    specialKey(keyRight);
    EXPECT_TRUE(showPaused());
    EXPECT_EQ(lastShowStep(), 2100);
    at(900);  // however long the pause lasted
    key(keyPause);
    EXPECT_FALSE(showPaused());
    EXPECT_EQ(getTime(), 2100);
}

TEST_F(SeekTest, KeysSeekByTheirAmountsAndNotBeforeTheSong) {
    struct Case {
        int key;
        int32_t from, to;
    };
    const Case cases[] = {
        {GLUT_KEY_RIGHT, 1000, 1500}, {GLUT_KEY_LEFT, 1000, 500},     {GLUT_KEY_LEFT, 300, 0},
        {GLUT_KEY_UP, 1000, 7000},    {GLUT_KEY_DOWN, 7000, 1000},    {GLUT_KEY_DOWN, 3000, 0},
        {GLUT_KEY_HOME, 9000, 0},     {GLUT_KEY_PAGE_DOWN, 3000, 5001}, {GLUT_KEY_PAGE_UP, 3000, 2626},
        {GLUT_KEY_F1, 3000, 3000},    {GLUT_KEY_INSERT, 3000, 3000},
    };
    // Through the desktop window, which hands the show its own key codes and drops the others.
    runWindow(WindowHandlers{showFrame, key, specialKey});
    recgl::setRecording(false);
    for (const Case &c : cases) {
        seekShow(c.from);
        recgl::glut().special(c.key, 0, 0);
        EXPECT_EQ(lastShowStep(), c.to) << "key " << c.key << " from " << c.from;
    }
    recgl::setRecording(true);
    // Waiting for the song: the seek and step keys do nothing.
    playingSong = 0;
    at(500);
    display();
    for (int k : {keyRight, keyUp, keyPageDown}) specialKey(k);
    key(keyStepForward);
    EXPECT_EQ(lastShowStep(), -1);
    EXPECT_FALSE(showPaused());
}

// The show as a capture has it after `step`: every step from 0 on a fresh show.
ShowSnapshot showAfter(int32_t step) {
    freshShow();
    runShowSteps(step, false);
    return takeSnapshot();
}

TEST_F(SeekTest, SnapshotsKeptAfterAStallAreTheShowAsMade) {
    // Played to 7 s, the process stood still 2 s, played on to 13 s; Home, played to 13 s
    // again; then back to 11.50 s: what is put back is the show's own state there.
    for (long c = 1; c <= 700; ++c) {
        at(c);
        display();
    }
    for (long c = 900; c <= 1300; ++c) {
        at(c);
        display();
    }
    ASSERT_EQ(lastShowStep(), 1300);
    seekShow(0);
    for (long c = 1; c <= 1300; ++c) {
        at(1300 + c);
        display();
    }
    seekShow(1150);
    const ShowSnapshot sought = takeSnapshot();
    EXPECT_TRUE(sameShow(sought, showAfter(1150)));
    EXPECT_EQ(sought.effectStartTime, 750) << "the wheel texts began when the show has them begin";
}

TEST_F(SeekTest, WithAnAudioOffsetASeekLandsOnItsMomentAndTheShowStepsOnFromIt) {
    // Playing and paused, with the picture shown earlier or later than the sound.
    for (int shiftMs : {-1000, -260, 0, 450, 2000}) {
        for (bool paused : {false, true}) {
            SCOPED_TRACE(std::to_string(shiftMs) + " ms" + (paused ? ", paused" : ""));
            setClockShiftMs(shiftMs);
            freshShow();
            at(0);
            getTimeWithStatus(clockReset);
            for (long c = 1; c <= 300; ++c) {
                at(c);
                display();
            }
            if (paused) key(keyPause);
            seekShow(3000);
            EXPECT_EQ(lastShowStep(), 3000);
            if (paused) key(keyPause);
            EXPECT_EQ(getTime(), 3000) << "the clock reads the moment sought";
            const long ran = stepCounts().run;
            at(301);
            display();
            EXPECT_EQ(lastShowStep(), 3001);
            EXPECT_EQ(stepCounts().run - ran, 1) << "one centisecond on: one step, none skipped or repeated";
        }
    }
    setClockShiftMs(0);
}

TEST(Chapters, PageUpAndPageDownGoToTheNeighbouringMoments) {
    struct Case {
        int32_t now, previous, next;
    };
    const Case cases[] = {
        {0, 0, 750},              {3000, 2626, 5001},       {2626, 1501, 5001},  // just after a chapter: the one before
        {2726, 2626, 5001},       {20201, 19950, 20201},    {30000, 20201, 20201},
        {5000, 2626, 5001},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(previousChapter(c.now), c.previous) << c.now;
        EXPECT_EQ(nextChapter(c.now), c.next) << c.now;
    }
}

}  // namespace
