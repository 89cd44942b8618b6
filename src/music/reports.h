// What the player's reports do, wherever they come from (the desktop's listener task, the web
// page's MessagePort): the song-playing flag, the report of a seek's sound, the moment the song
// began to sound, and that the player spoke. Thread-safe: the desktop takes reports on the
// listener task while the main task reads what they left.
#pragma once

#include <cstdint>

#include "music/message.h"
#include "platform/musiclink.h"

// What a command arriving at "demoport" does to the flag: the flag's new value, or the
// current one for commands that are only answered.
int16_t flagAfter(int32_t command, int16_t current);

// Takes one record that came to "demoport", its news heard at heardUs (the time of day; on the
// desktop the moment it came, since the player reports when the sound is heard): the song
// flag, a seek's report, the song's start, and the player's word. The caller answers it.
void takeReport(const MusicMessage &m, long long heardUs);

// Records that have come from the player so far (every command but the show's own quit).
long playerSpoke();

// Forgets the song's start not yet taken (a new music link).
void forgetSongStart();
