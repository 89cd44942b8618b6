// Bounded commands to the player, and whether the last one was answered.
#include "music/playercommand.h"

namespace {
// Main task only, like every command it records.
bool silent = false;
}  // namespace

int32_t tellPlayer(int32_t command) { return tellPlayerText(command, "", nullptr); }

int32_t tellPlayerText(int32_t command, const char *text, std::string *answerText) {
    int32_t answer = SendTextWithin(playerPortName, command, text, answerWaitMs, answerText);
    silent = answer == -1;
    return answer;
}

bool playerSilent() { return silent; }

void forgetPlayerSilence() { silent = false; }
