// Idle and keyboard callbacks.
#include "shell/keys.h"

#include <GL/gl.h>

#include "image/ppm.h"
#include "platform/frame.h"
#include "platform/window.h"
#include "platform/musiclink.h"
#include "shell/pause.h"
#include "shell/musicseek.h"
#include "shell/overlay.h"
#include "shell/seek.h"
#include "shell/steps.h"
#include "shell/screenshot.h"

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

void specialKey(int code) {
    if (!seekable()) return;
    const int32_t now = lastShowStep();
    switch (code) {
        case keyLeft: seekWithMusic(now - shortSeek); break;
        case keyRight: seekWithMusic(now + shortSeek); break;
        case keyUp: seekWithMusic(now + longSeek); break;
        case keyDown: seekWithMusic(now - longSeek); break;
        case keyHome: seekWithMusic(0); break;
        case keyPageUp: seekWithMusic(previousChapter(now)); break;
        case keyPageDown: seekWithMusic(nextChapter(now)); break;
        default: break;
    }
}

void key(unsigned char code) {
    switch (code) {
        case keyFullScreen:
            // A second f returns to the window, as users expect of a full-screen key.
            setFullScreen(!isFullScreen());
            break;
        case keyScreenshot:
            // The back buffer of the show's frame: the offscreen frame's colour buffer while
            // that is bound, where GL_BACK would be a GL error.
            glDrawBuffer(frameDrawBuffer(GL_BACK));
            requestFrame();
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
            requestFrame();
            break;
        case keyStepForward:
        case keyStepBack:
            stepOneCentisecond(code == keyStepForward ? 1 : -1);
            break;
        default:
            break;
    }
}
