// Bounded commands to the player, and whether the last one was answered.
#include "music/playercommand.h"

namespace {
// Main task only, like every command it records.
bool silent = false;
}  // namespace

int32_t tellPlayer(int32_t command) {
    int32_t answer = SendMessageWithin(playerPortName, command, answerWaitMs);
    silent = answer == -1;
    return answer;
}

bool playerSilent() { return silent; }

void forgetPlayerSilence() { silent = false; }
