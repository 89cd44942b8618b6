// Screenshots of the exact frame. The show's state after a drawn step is what the snapshot
// before it gives once that step runs again (snapshot.h), so a screenshot restores the
// snapshot, runs the step with the clock held at it into the exact frame, reads it, and
// restores the state it found.
#include "shell/screenshot.h"

#include <GL/gl.h>

#include "effects/titlepicture.h"
#include "image/ppm.h"
#include "platform/frame.h"
#include "shell/democlock.h"
#include "shell/snapshot.h"
#include "shell/steps.h"

namespace {
ShowSnapshot beforeDrawn;
bool haveBeforeDrawn = false;

// Draws the last frame shown again, at 640×480, into whatever frame is bound.
void drawAgain() {
    const int32_t step = lastShowStep();
    if (step < 0 || !haveBeforeDrawn || beforeDrawn.lastStep != step - 1) {
        // Awaiting the song: the title at full brightness, as display() draws it then.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        holdClock(0);
        drawPicture();
        releaseClock();
        return;
    }
    const ShowSnapshot after = takeSnapshot();
    restoreSnapshot(beforeDrawn);
    runShowSteps(step, true);
    restoreSnapshot(after);
}
}  // namespace

void noteStepToDraw() {
    if (frameIsPlain()) return;
    beforeDrawn = takeSnapshot();
    haveBeforeDrawn = true;
}

int saveScreenshot() {
    if (frameIsPlain() || !bindExactFrame()) return savePBM();
    drawAgain();
    int saved = savePBM();
    bindFrame();
    return saved;
}
