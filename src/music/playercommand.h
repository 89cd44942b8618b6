// The desktop's commands to the player over "musicplayerport" (tellPlayer and its kin are
// declared with the music link), each answer awaited for a bounded time: a stopped player
// (SIGSTOP, a debugger) or one stuck in its audio device must never hold the main task, which
// draws the frames and handles the keys and the ways out.
#pragma once

#include "music/message.h"
#include "platform/musiclink.h"

// Forgets an earlier silence: a new player is started.
void forgetPlayerSilence();
