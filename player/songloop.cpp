// The song's loop, the mapping of show moments to song positions, and the move itself.
#include "songloop.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {
// "Extended Module: ", name, 0x1A, tracker, version, header size, song length, restart.
constexpr size_t xmRestartAt = 66;

// The loop's start, asked of the module once (it moves the module's place, which the seek
// that needs it moves again anyway).
void findLoopStart(SongLoop *loop, openmpt_module *song) {
    if (loop->loopStart >= 0) return;
    double at = loop->restartOrder > 0 ? openmpt_module_set_position_order_row(song, loop->restartOrder, 0) : 0;
    loop->loopStart = at >= 0 && at < loop->duration ? at : 0;
}
}  // namespace

SongLoop songLoop(openmpt_module *song, int restartOrder) {
    SongLoop loop;
    loop.duration = openmpt_module_get_duration_seconds(song);
    loop.restartOrder = restartOrder > 0 && restartOrder < openmpt_module_get_num_orders(song) ? restartOrder : 0;
    return loop;
}

int xmRestartOrderOf(const unsigned char *data, size_t size) {
    if (size < xmRestartAt + 2 || std::memcmp(data, "Extended Module: ", 17) != 0) return 0;
    return data[xmRestartAt] | data[xmRestartAt + 1] << 8;
}

int xmRestartOrder(const char *path) {
    unsigned char header[xmRestartAt + 2];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(header), sizeof header)) return 0;
    return xmRestartOrderOf(header, sizeof header);
}

double songSecondsFor(const SongLoop &loop, double showSeconds) {
    if (showSeconds < loop.duration || loop.loopStart < 0 || loop.duration <= loop.loopStart) return showSeconds;
    return loop.loopStart + std::fmod(showSeconds - loop.duration, loop.duration - loop.loopStart);
}

double moveSongTo(openmpt_module *song, SongLoop *loop, long long showMs) {
    if (showMs / 1000.0 >= loop->duration) findLoopStart(loop, song);
    const double target = songSecondsFor(*loop, showMs / 1000.0);
    // From the song's start, so that the place reached never depends on where the song stood:
    // the same moment always sounds as a fresh module sent there would (but for a trace of the
    // place left, about 1e-5, that the mixer's ramps carry for a few hundred frames).
    openmpt_module_set_position_seconds(song, 0);
    return openmpt_module_set_position_seconds(song, target);
}
