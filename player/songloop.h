// The song's loop and where a show moment falls in the song, with no sound output: the desktop
// player and the web's worklet player both build it, so that a moment sounds the same in both.
#pragma once

#include <cstddef>

struct openmpt_module;

// How long one play-through of the song lasts and where its loop begins, in seconds.
struct SongLoop {
    double duration = 0;
    int restartOrder = 0;    // the order the song goes on from after its end
    double loopStart = -1;   // −1 until a seek past the end first needs it
};

// The loop of a loaded song. Nothing is asked of the playing module (a fresh song must start
// exactly as it would without seeking); the loop's start is found by the first seek that
// goes past the end.
SongLoop songLoop(openmpt_module *song, int restartOrder);

// The restart order an XM file's header names; 0 when the file cannot be read or is not XM.
int xmRestartOrder(const char *path);

// The same for an XM file already in memory; 0 when the data is not XM or too short.
int xmRestartOrderOf(const unsigned char *data, size_t size);

// The song's position, in seconds, for the show's moment: the moment itself within the first
// play-through, then the same place in the loop (loopStart must be known by then).
double songSecondsFor(const SongLoop &loop, double showSeconds);

// Moves the song to the position for the show's moment, from the song's start, and returns
// the position reached in seconds. The caller keeps the song from being rendered meanwhile.
// The moment is a long long so that the eleven digits a seek's text may hold fit where long
// has 32 bits (the web's wasm).
double moveSongTo(openmpt_module *song, SongLoop *loop, long long showMs);
