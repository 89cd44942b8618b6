// Idle and keyboard callbacks.
#include "shell/keys.h"

#include <GL/freeglut.h>

#include "image/ppm.h"
#include "music/listener.h"
#include "platform/frame.h"
#include "platform/time.h"
#include "shell/musiclink.h"
#include "shell/pause.h"
#include "shell/musicseek.h"
#include "shell/overlay.h"
#include "shell/seek.h"
#include "shell/steps.h"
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

namespace {
// True once the song plays and the show has run a step: before that the title waits, and there
// is nothing to seek in.
bool seekable() { return playingSong.load(std::memory_order_relaxed) != 0 && lastShowStep() >= 0; }

// . and ,: one step forward or back from the frame shown, the show paused first.
void stepOneCentisecond(int direction) {
    if (!seekable()) return;
    if (!showPaused()) togglePause();
    if (showPaused()) seekWithMusic(lastShowStep() + direction);
}
}  // namespace

void specialKey(int code, int, int) {
    if (!seekable()) return;
    const int32_t now = lastShowStep();
    switch (code) {
        case GLUT_KEY_LEFT: seekWithMusic(now - shortSeek); break;
        case GLUT_KEY_RIGHT: seekWithMusic(now + shortSeek); break;
        case GLUT_KEY_UP: seekWithMusic(now + longSeek); break;
        case GLUT_KEY_DOWN: seekWithMusic(now - longSeek); break;
        case GLUT_KEY_HOME: seekWithMusic(0); break;
        case GLUT_KEY_PAGE_UP: seekWithMusic(previousChapter(now)); break;
        case GLUT_KEY_PAGE_DOWN: seekWithMusic(nextChapter(now)); break;
        default: break;
    }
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
            // The back buffer of the show's frame: the offscreen frame's colour buffer while
            // that is bound, where GL_BACK would be a GL error.
            glDrawBuffer(frameDrawBuffer(GL_BACK));
            glutPostRedisplay();
            saveScreenshot();
            break;
        case keyEscape:
            leaveShow();
            break;
        case keyPause:
            togglePause();
            break;
        case keyInfo:
            toggleOverlay();
            glutPostRedisplay();
            break;
        case keyStepForward:
        case keyStepBack:
            stepOneCentisecond(code == keyStepForward ? 1 : -1);
            break;
        default:
            break;
    }
}
