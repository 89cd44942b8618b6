// Idle and keyboard callbacks.
#include "shell/keys.h"

#include <GL/freeglut.h>

#include "image/ppm.h"
#include "platform/frame.h"
#include "platform/time.h"
#include "shell/musiclink.h"
#include "shell/pause.h"
#include "shell/screenshot.h"

namespace {
constexpr long long showStepUs = 10000;   // one centisecond: one step of the show
constexpr long long vsyncFloorUs = 4000;  // at most 250 presentations a second with vsync
}  // namespace

// The show advances one step per centisecond however often frames are presented (steps.h).
// Without vsync a modern machine would present hundreds of frames a second, showing each step
// several times and starving the music player, so presentations are paced to one per
// centisecond of the time of day, by sleeping until the next centisecond begins. With vsync
// the screen paces them at its own refresh, 60 or 144 Hz alike; the shorter floor only guards
// against a driver that takes the swap interval and then does not wait.
void idle() {
    static long long lastFrame = -1;
    const long long period = vsyncActive() ? vsyncFloorUs : showStepUs;
    TimeOfDay now = timeOfDay();
    long long slot = (now.sec * 1000000LL + now.usec) / period;
    if (slot <= lastFrame) {
        long long wait = (lastFrame + 1) * period - (now.sec * 1000000LL + now.usec);
        sleepMicroseconds(static_cast<long>(wait));
        slot = lastFrame + 1;
    }
    lastFrame = slot;
    glutPostRedisplay();
}

void key(unsigned char code, int, int) {
    static bool fullScreen = false;
    switch (code) {
        case keyFullScreen:
            // A second f returns to the window, as users expect of a full-screen key.
            if (fullScreen)
                glutLeaveFullScreen();
            else
                glutFullScreen();
            fullScreen = !fullScreen;
            break;
        case keyScreenshot:
            glDrawBuffer(GL_BACK);
            glutPostRedisplay();
            saveScreenshot();
            break;
        case keyEscape:
            leaveShow();
            break;
        case keyPause:
            togglePause();
            break;
        default:
            break;
    }
}
