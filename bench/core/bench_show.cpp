// A fresh show for the step benchmarks.
#include "bench_show.h"

#include "image/texture.h"
#include "platform/musiclink.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "show_reset.h"

void freshBenchShow() {
    recgl::reset();
    recgl::setRecording(false);
    // Each slot gets a 256×256 one-tile texture named slot + 1 (slot 0 gets name 1); the closing
    // and title slots are then overwritten with 640×480, three-by-two tiles.
    for (int s = 0; s < textureSlots; ++s) texture[s] = TiledTexture{GLuint(s + 1), 256, 256, 1, 1};
    texture[slotClosing] = TiledTexture{7, 640, 480, 3, 2};
    texture[slotTitle] = TiledTexture{13, 640, 480, 3, 2};
    resetShowVariables();
    useVirtualClock(true);
    setVirtualTime(benchSongStart, 0);
    // Called after setVirtualTime, so the reset reads the virtual clock already at benchSongStart.
    getTimeWithStatus(clockReset);
    playingSong = 1;
}
