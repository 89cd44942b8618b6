// Seeking the song: the show's moments map to the song's positions, through the song's loop
// once it has played through (it goes on from its restart position for as long as the show
// runs); and the seek itself, with the report once the new position is heard.
#pragma once

#include <string>

struct openmpt_module;
struct AudioOut;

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

// The song's position, in seconds, for the show's moment: the moment itself within the first
// play-through, then the same place in the loop (loopStart must be known by then).
double songSecondsFor(const SongLoop &loop, double showSeconds);

// Moves the playing song to the position for the show's moment (under the audio lock) and
// starts watching for its sound; returns the answer's text, "at MS SONGMS".
std::string seekSong(AudioOut *out, SongLoop *loop, long showMs);

// True once the sound of the last seek's position is heard (SDL took its first buffer, plus
// one buffer's length, as at the start).
bool seekHeard(const AudioOut *out);
