// The desktop's commands to the player over "musicplayerport": a task of their own sends each
// one and waits for its answer, at most answerWaitMs, so that the main task, which draws the
// frames and handles the keys, never waits on the player (sendToPlayer and its kin are
// declared with the music link). A stopped player (SIGSTOP, a debugger) or one stuck in its
// audio device costs that task half a second per command and the show nothing.
#pragma once

#include "music/message.h"
#include "platform/musiclink.h"

// Waits at most ms for the command on its way to have its outcome (the way out, before it
// sends the stop command itself); true when none is on its way any more.
bool waitForPlayerCommand(long ms);

// Ends the task that sends the commands (the way out, or a music link started anew), after
// waitForPlayerCommand; the next sendToPlayer starts a new one.
void endPlayerCommands();

// Forgets an earlier silence and any outcome not taken: a new player is started.
void forgetPlayerSilence();
