// The worklet's player: the desktop player's song code (song.h, songloop.h) behind a few C
// functions that the AudioWorkletProcessor calls, one song at a time, on the audio thread.
#include <emscripten/emscripten.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <string>
#include <vector>

#include "song.h"
#include "songloop.h"

namespace {
openmpt_module *song = nullptr;
SongLoop loop;
std::string lastError;
std::vector<float> stereo;  // the last rendered frames, interleaved
}  // namespace

extern "C" {

// Loads the song from the bytes (copied by the caller into the module's memory), with the
// desktop player's checks and settings; data is null when the page could not read the song at
// all. 1 on success; 0 with the reason in musicError().
EMSCRIPTEN_KEEPALIVE int musicLoad(const unsigned char *data, size_t size, const char *name) {
    freeSong(song);
    song = nullptr;
    if (!data) {
        lastError = std::string("cannot read the song ") + name;  // as loadSong says it
        return 0;
    }
    song = loadSongBytes(data, size, name, &lastError);
    if (!song) return 0;
    loop = songLoop(song, xmRestartOrderOf(data, size));
    return 1;
}

// The reason the last load failed, one line.
EMSCRIPTEN_KEEPALIVE const char *musicError() { return lastError.c_str(); }

// One play-through of the loaded song, in seconds; 0 with no song.
EMSCRIPTEN_KEEPALIVE double musicDuration() { return song ? loop.duration : 0; }

// Renders the next frames at the rate; returns the interleaved stereo floats (valid until the
// next call), silence with no song.
EMSCRIPTEN_KEEPALIVE float *musicRender(int rate, int frames) {
    stereo.resize(size_t(frames) * 2);
    if (song)
        renderSong(song, rate, stereo.data(), size_t(frames));
    else
        std::fill(stereo.begin(), stereo.end(), 0.0f);
    return stereo.data();
}

// Moves the song to the show's moment (a whole number of ms, at most eleven digits) as the
// desktop player's seek does; returns the position reached in ms, −1 with no song.
EMSCRIPTEN_KEEPALIVE double musicSeek(double showMs) {
    if (!song) return -1;
    return std::round(moveSongTo(song, &loop, static_cast<long long>(showMs)) * 1000);
}

// Frees the song.
EMSCRIPTEN_KEEPALIVE void musicUnload() {
    freeSong(song);
    song = nullptr;
}
}
