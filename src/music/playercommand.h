// The main task's commands to the player (pause and resume, seek, stop), each answer awaited for a
// bounded time: a stopped player (SIGSTOP, a debugger) or one stuck in its audio device must
// never hold the main task, which draws the frames and handles the keys and the ways out.
#pragma once

#include <cstdint>
#include <string>

#include "music/message.h"

// Sends the command to "musicplayerport" and waits at most answerWaitMs for the answer. The
// answer's command, or −1 when there was no port or no answer in time.
int32_t tellPlayer(int32_t command);

// tellPlayer for a command with a text (the seek): the answer's text goes to *answer.
int32_t tellPlayerText(int32_t command, const char *text, std::string *answer);

// True when the last command found no player or went unanswered: the way out then treats the
// player as gone and does not wait for it again. The next answer clears it.
bool playerSilent();

// Forgets an earlier silence: a new player is started.
void forgetPlayerSilence();
