// The seek of the playing song, and when its new place is heard.
#include "seek.h"

#include <cmath>
#include <cstdio>

#include "audio.h"

std::string seekSong(AudioOut *out, SongLoop *loop, long showMs) {
    SDL_LockAudioDevice(out->device);
    const double at = moveSongTo(out->song, loop, showMs);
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
