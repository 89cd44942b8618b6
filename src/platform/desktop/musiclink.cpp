// Music start and the way out: the listener task, the player's command line, and the ways
// out that all end in leaveShow.
#include "platform/musiclink.h"

#include <GL/freeglut.h>
#include <signal.h>

#include <atomic>
#include <cstdio>

#include "music/listener.h"
#include "music/message.h"
#include "music/playercommand.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/process.h"
#include "platform/desktop/shellrun.h"
#include "platform/desktop/tasks.h"
#include "shell/democlock.h"

Task *subtask = nullptr;

namespace {
// How long the way out lets the player leave by itself before it is made to.
constexpr long playerGraceMs = 400;

// Set by Ctrl-C and SIGTERM; the main loop's timer takes the way out. A lock-free atomic is
// safe to write from a signal handler.
std::atomic<bool> leaveAsked{false};

// Set once the way out has begun: freeglut calls the close callback again while the process
// ends, and that must not start a second way out.
bool leaving = false;
static_assert(std::atomic<bool>::is_always_lock_free, "written from a signal handler");

// --no-music: asked for by setMusicWanted, in force from startMusic on.
bool musicWanted = true;
bool silent = false;

void onLeaveSignal(int) { leaveAsked.store(true); }

// Last step before the process ends: no player, no zombie, no port directory left.
void closeMusicLink() {
    endChildren(playerGraceMs);
    removePortDirectory();
}

// Tells the listener to quit, waits for its answer, then deletes the task.
void endListener() {
    // A listener that has only just started may be about to own "demoport": let it get there.
    if (subtask) waitForListener(1000);
    // Bounded like every send of the main task; a listener that has not answered by then is
    // ended by the deletion all the same, and its port with it.
    SendMessageWithin(demoPortName, commandQuit, answerWaitMs);
    if (subtask) {
        Forbid();
        DeleteTask(subtask);
        Permit();
        subtask = nullptr;
    }
}

// GLUT timer: takes the way out once a signal asked for it, and reaps an ended player.
void watchWaysOut(int) {
    if (leaveAsked.exchange(false)) {
        leaveShow();
        return;
    }
    reapChildren();
    glutTimerFunc(watchIntervalMs, watchWaysOut, 0);
}

void onWindowClose() { leaveShow(); }

// Sends the player the stop command, once the command on its way (if any) has its outcome.
// When that takes longer than an answer may, or no answer comes, or the player was already
// silent, the player may be stopped (SIGSTOP, a debugger): it is let go on, so that it sees
// the way out and leaves by itself before closeMusicLink has to end it.
void stopPlayer() {
    if (waitForPlayerCommand(answerWaitMs) && !playerSilent() &&
        SendMessageWithin(playerPortName, commandStop, answerWaitMs) != -1)
        return;
    for (pid_t pid : runningChildren()) kill(pid, SIGCONT);
}

// Ctrl-C and SIGTERM ask for the way out once; a second one ends the program at once.
void catchLeaveSignals() {
    struct sigaction sa {};
    sa.sa_handler = onLeaveSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// The listener, then the player, with the port folder they share.
void startListenerAndPlayer() {
    // Made now, on the main task, so that the listener and the player share it.
    portDirectory();
    atProgramExit(closeMusicLink);

    listenerStage = listenerStarting;
    subtask = CreateTask(subtaskname, 0, musichandler, 2000, 0);
    if (subtask) {
        std::fputs("Loading song...\n", stderr);
        // The player's first act is to report to "demoport", and it leaves at once when there is
        // none: on a busy machine the new task may not have made the port before the player
        // looks. A listener that could not make it has parked by then, and the player is
        // started all the same, to find no port and leave.
        waitForListener(1000);
        // Started from the main task: the player's parent-death signal follows this thread.
        Execute(playerCommandLine);
    } else {
        std::fputs("Can't create subtask\n", stdout);
    }
}
}  // namespace

void startMusic() {
    // Started again in one process (tests): the old link goes first.
    if (subtask) endListener();
    waitForPlayerCommand(answerWaitMs);
    endPlayerCommands();
    playingSong.store(0, std::memory_order_relaxed);
    forgetPlayerSilence();
    forgetSongStart();
    leaveAsked.store(false);
    leaving = false;
    // Caught before anything is made that the way out must clear up (the port folder, the
    // task, the player); the timer below acts on a signal that came meanwhile.
    catchLeaveSignals();
    silent = !musicWanted;
    if (silent) {
        // The show starts at once, as on the player's report 0: the clock counts from here,
        // just before the first frame.
        getTimeWithStatus(clockReset);
        playingSong.store(flagAfter(commandSongPlays, 0), std::memory_order_relaxed);
    } else {
        startListenerAndPlayer();
    }

    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCloseFunc(onWindowClose);
    glutTimerFunc(watchIntervalMs, watchWaysOut, 0);
}

void setMusicWanted(bool on) { musicWanted = on; }

bool playingWithoutMusic() { return silent; }

void leaveShow() {
    if (leaving) return;
    leaving = true;
    // Without music there is no player to stop and no listener or port folder to end.
    if (!silent) {
        if (playingSong.load(std::memory_order_relaxed) != 0) stopPlayer();
        waitForPlayerCommand(answerWaitMs);
        endPlayerCommands();
        endListener();
    }
    exitProgram(0);
    // Reached only when a test has hooked the exit: the show is over, the next one starts afresh.
    leaving = false;
    silent = false;
}
