// A fresh show for the step benchmarks.
#include "bench_show.h"

#include "effects/credits.h"
#include "effects/fireworks.h"
#include "effects/scrollers.h"
#include "effects/scrolltexts.h"
#include "effects/stars.h"
#include "image/texture.h"
#include "platform/musiclink.h"
#include "platform/random.h"
#include "platform/time.h"
#include "recording_gl.h"
#include "shell/democlock.h"
#include "shell/steps.h"
#include "shell/timeline.h"

void freshBenchShow() {
    recgl::reset();
    recgl::setRecording(false);
    for (int s = 0; s < textureSlots; ++s) texture[s] = TiledTexture{GLuint(s + 1), 256, 256, 1, 1};
    texture[slotClosing] = TiledTexture{7, 640, 480, 3, 2};
    texture[slotTitle] = TiledTexture{13, 640, 480, 3, 2};
    seedRandom(1);
    clearFireworks();
    placeStars();
    rot = 0;
    creditsReset = 0;
    scrolltimer = 0;
    timelineState() = TimelineState{0, 0, 0};
    effectStartTime = scrollStartTime = scrollPauseTime = 0;
    scrollText = defaultScroller;
    lastEffect = -1;
    forgetShowSteps();
    useVirtualClock(true);
    setVirtualTime(benchSongStart, 0);
    getTimeWithStatus(clockReset);
    playingSong = 1;
}
