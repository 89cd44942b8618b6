// The desktop player's render of a song, for the worklet's tests: loads the song with the
// player's own code and settings and plays the steps given, writing every frame rendered to OUT
// as interleaved stereo floats, and each seek's answer on stdout ("at MS SONGMS", as the
// desktop player answers it). Pieces of 1024 frames, as SDL asks the desktop player.
//   reference SONG RATE OUT STEP...    STEP: render:FRAMES or seek:MS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "song.h"
#include "songloop.h"

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fputs("usage: reference SONG RATE OUT STEP...  (STEP: render:FRAMES or seek:MS)\n", stderr);
        return 2;
    }
    std::string error;
    openmpt_module *song = loadSong(argv[1], &error);
    if (!song) {
        std::fprintf(stderr, "reference: %s\n", error.c_str());
        return 1;
    }
    SongLoop loop = songLoop(song, xmRestartOrder(argv[1]));
    const int rate = std::atoi(argv[2]);
    std::FILE *out = std::fopen(argv[3], "wb");
    if (!out || rate <= 0) {
        std::fprintf(stderr, "reference: cannot write %s at the rate %s\n", argv[3], argv[2]);
        return 1;
    }
    std::vector<float> piece(2 * 1024);
    for (int i = 4; i < argc; ++i) {
        const char *step = argv[i];
        if (std::strncmp(step, "render:", 7) == 0) {
            for (long left = std::atol(step + 7); left > 0; left -= 1024) {
                const size_t frames = size_t(left < 1024 ? left : 1024);
                renderSong(song, rate, piece.data(), frames);
                std::fwrite(piece.data(), sizeof(float), 2 * frames, out);
            }
        } else if (std::strncmp(step, "seek:", 5) == 0) {
            const long ms = std::atol(step + 5);
            std::printf("at %ld %ld\n", ms, std::lround(moveSongTo(song, &loop, ms) * 1000));
        } else {
            std::fprintf(stderr, "reference: unknown step %s\n", step);
            return 2;
        }
    }
    freeSong(song);
    return std::fclose(out) == 0 ? 0 : 1;
}
