// The song's loop, the mapping of show moments to song positions, and the seek.
#include "seek.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "audio.h"

SongLoop songLoop(openmpt_module *song, int restartOrder) {
    SongLoop loop;
    loop.duration = openmpt_module_get_duration_seconds(song);
    loop.restartOrder = restartOrder > 0 && restartOrder < openmpt_module_get_num_orders(song) ? restartOrder : 0;
    return loop;
}

namespace {
// The loop's start, asked of the module once (it moves the module's place, which the seek
// that needs it moves again anyway).
void findLoopStart(SongLoop *loop, openmpt_module *song) {
    if (loop->loopStart >= 0) return;
    double at = loop->restartOrder > 0 ? openmpt_module_set_position_order_row(song, loop->restartOrder, 0) : 0;
    loop->loopStart = at >= 0 && at < loop->duration ? at : 0;
}
}  // namespace

int xmRestartOrder(const char *path) {
    // "Extended Module: ", name, 0x1A, tracker, version, header size, song length, restart.
    unsigned char header[68];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(header), sizeof header)) return 0;
    if (std::memcmp(header, "Extended Module: ", 17) != 0) return 0;
    return header[66] | header[67] << 8;
}

double songSecondsFor(const SongLoop &loop, double showSeconds) {
    if (showSeconds < loop.duration || loop.loopStart < 0 || loop.duration <= loop.loopStart) return showSeconds;
    return loop.loopStart + std::fmod(showSeconds - loop.duration, loop.duration - loop.loopStart);
}

std::string seekSong(AudioOut *out, SongLoop *loop, long showMs) {
    SDL_LockAudioDevice(out->device);
    if (showMs / 1000.0 >= loop->duration) findLoopStart(loop, out->song);
    const double target = songSecondsFor(*loop, showMs / 1000.0);
    // From the song's start, so that the place reached never depends on where the song stood:
    // the same moment always sounds as a fresh module sent there would (but for a trace of the
    // place left, about 1e-5, that the mixer's ramps carry for a few hundred frames).
    openmpt_module_set_position_seconds(out->song, 0);
    const double at = openmpt_module_set_position_seconds(out->song, target);
    out->firstBufferNs.store(0, std::memory_order_release);  // the next buffer is the new place's
    SDL_UnlockAudioDevice(out->device);
    char text[48];
    std::snprintf(text, sizeof text, "at %ld %ld", showMs, std::lround(at * 1000));
    return text;
}

bool seekHeard(const AudioOut *out) {
    const int64_t first = out->firstBufferNs.load(std::memory_order_acquire);
    if (first == 0) return false;
    return steadyNs() >= first + int64_t(out->bufferFrames) * 1000000000 / out->rate;
}
