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
long drawnInFrame = -1;  // the frame (frameGeneration) the last step was drawn into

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
    // Kept for a plain frame too: a frame that follows the window stops being plain when the
    // window is resized while the show is paused, and the held step is then drawn again.
    beforeDrawn = takeSnapshot();
    haveBeforeDrawn = true;
    drawnInFrame = frameGeneration();
}

int saveScreenshot() {
    // A plain frame holds the step shown, unless it was made after that step was drawn: it then
    // holds a scaled copy of the frame before it.
    if ((frameIsPlain() && drawnInFrame == frameGeneration()) || !bindExactFrame()) return savePBM();
    drawAgain();
    int saved = savePBM();
    bindFrame();
    return saved;
}
