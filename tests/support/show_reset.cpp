// The show's variables reset in one place, so that every harness starts from the same show.
#include "show_reset.h"

#include "effects/credits.h"
#include "effects/fireworks.h"
#include "effects/scrollers.h"
#include "effects/scrolltexts.h"
#include "effects/stars.h"
#include "platform/random.h"
#include "shell/steps.h"
#include "shell/timeline.h"

void resetShowVariables() {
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
}
