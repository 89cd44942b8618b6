// Fresh show state and drawing fingerprints for the step, seek and snapshot tests.
#include "show_state.h"

#include <functional>

#include "image/texture.h"
#include "music/listener.h"
#include "platform/frame.h"
#include "shell/democlock.h"
#include "show_reset.h"
#include "shell/steps.h"

// Resets the recording GL before openFrame so the frame's own calls land in a fresh log; the
// show's variables come after, and the clock is read last, just before the song is marked as
// playing.
void freshPlayingShow() {
    recgl::reset();
    openFrame();  // the offscreen frame, presented into the window
    resetShowVariables();
    // Slot n gets texture name 10·(n+1), so slot 0 is 10 and slot 2 is 30; the title and closing
    // slots are then overwritten with names 100 and 110.
    for (int slot = 0; slot < textureSlots; ++slot) texture[slot] = TiledTexture{GLuint(10 * (slot + 1)), 256, 256, 1, 1};
    texture[slotTitle] = TiledTexture{100, 640, 480, 3, 2};
    texture[slotClosing] = TiledTexture{110, 640, 480, 3, 2};
    getTimeWithStatus(clockReset);
    playingSong = 1;
}

// Normals, blend and the positions as given are left out, so quads differing only there share a
// fingerprint; floats go in bit for bit, so 0 and −0 differ.
std::string quadFingerprint(const std::vector<recgl::Quad> &quads) {
    std::string bytes;
    for (const recgl::Quad &q : quads) {
        bytes.append(reinterpret_cast<const char *>(&q.texture), sizeof q.texture);
        bytes.append(reinterpret_cast<const char *>(q.color.data()), sizeof q.color);
        for (const recgl::Vertex &v : q.v) {
            const float f[] = {v.s, v.t, v.ex, v.ey, v.ez};
            bytes.append(reinterpret_cast<const char *>(f), sizeof f);
        }
    }
    // The quad count in front keeps, say, "3:" apart from "4:" even if the hashes collide.
    return std::to_string(quads.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}
