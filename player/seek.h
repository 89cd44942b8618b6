// Seeking the playing song: the move to the show's moment (songloop.h) under the audio lock,
// with the report once the new position is heard.
#pragma once

#include <string>

#include "songloop.h"

struct AudioOut;

// Moves the playing song to the position for the show's moment (under the audio lock) and
// starts watching for its sound; returns the answer's text, "at MS SONGMS".
std::string seekSong(AudioOut *out, SongLoop *loop, long showMs);

// True once the sound of the last seek's position is heard (SDL took its first buffer, plus
// one buffer's length, as at the start).
bool seekHeard(const AudioOut *out);
