// Pause and resume. The demo clock keeps counting between its pause and resume modes (only the
// resume cuts the pause out), so no frame may be drawn while paused: frames stop running and
// the frame handler only shows the held frame again. The commands go to the player without
// waiting for it: a silent player never holds a key.
#include "shell/pause.h"

#include "platform/frame.h"
#include "platform/musiclink.h"
#include "platform/window.h"
#include "shell/democlock.h"
#include "shell/playerqueue.h"
#include "shell/timeline.h"

namespace {
bool paused = false;

// Tells the player to pause or go on, without waiting for it; without music there is none.
void pauseOrResumePlayer() {
    if (!playingWithoutMusic()) queueForPlayer(PlayerRequest::pauseResume);
}
}  // namespace

bool showPaused() { return paused; }

void togglePause() {
    if (!paused) {
        // Before the song starts the clock is held at zero anyway: nothing to pause.
        if (playingSong.load(std::memory_order_relaxed) == 0) return;
        // The sound already in the output buffer still plays after the pause command, and after
        // the resume the first new sample is heard one buffer late: the two cancel out, so the
        // clock pauses and resumes with the key, and the commands follow at once.
        getTimeWithStatus(clockPause);
        pauseOrResumePlayer();
        paused = true;
        setFramesRunning(false);
    } else {
        pauseOrResumePlayer();
        getTimeWithStatus(clockResume);
        paused = false;
        setFramesRunning(true);
    }
}

void showFrame() {
    if (!paused) {
        display();
        return;
    }
    // Without an offscreen frame there is nothing held to show again.
    if (frameIsOffscreen()) presentFrame();
}
