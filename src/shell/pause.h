// Pausing the show. Space holds the picture, the demo clock (its pause and resume modes) and
// the music (command 3 to the player) and lets them go on together.
#pragma once

#include <cstdint>

// The key that pauses and resumes.
constexpr unsigned char keyPause = ' ';

// True while the show is paused.
bool showPaused();

// Space: pauses the show while the song plays, or resumes a paused show. Pausing takes the
// clock's pause moment, then asks the player to pause; resuming asks it to go on, then cuts
// the paused time out of the clock. Neither waits for the player. While paused no frame is
// drawn: frames stop running and the window shows the held frame.
void togglePause();

// The window's frame handler: the next frame of the show, or, while paused, the held frame again
// (after a resize or an expose).
void showFrame();
