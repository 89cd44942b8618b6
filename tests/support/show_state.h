// The show as start-up leaves it, for tests that run its steps through the recording GL: every
// piece of show state fresh, the texture table filled with stand-in names, the song playing
// from the virtual clock's present moment. And a fingerprint of what was drawn.
#pragma once

#include <string>
#include <vector>

#include "recording_gl.h"

// Resets the recording GL (with its offscreen frame), the show's state and its steps, and
// starts the song at the virtual clock's current time (which the caller sets first).
void freshPlayingShow();

// Every quad's texture, colour, texture coordinates and eye-space corners, bit for bit, as
// one short string: equal strings, equal drawings.
std::string quadFingerprint(const std::vector<recgl::Quad> &quads);
