// The information overlay (the i key): the demo clock, the effect, the song's position, frames
// shown and steps skipped a second, paused, catching up or the music following a seek, the
// audio offset. It is drawn with the show's own font atlas into the window after the frame has
// been copied there, never into the show's 640×480 frame, so screenshots and captures never
// hold it; and it puts back every piece of GL state it touches, so the next step draws as if it
// had not been.
#pragma once

#include <string>
#include <vector>

// Shows the overlay, or hides it.
void toggleOverlay();
bool overlayShown();

// What the overlay tells, one line each.
struct OverlayFacts {
    int clock;             // the demo clock, centiseconds
    int effect;            // the effect number
    bool playing;          // the song plays (else the title waits)
    long songMs;           // the song's position last named by the player after a seek; −1: none
    double framesPerSecond, skippedPerSecond;
    bool paused;
    bool following;        // the music is on its way to the show's moment after a seek
    int behind;            // steps the show is still catching up

    int audioOffsetMs;
};
std::vector<std::string> overlayLines(const OverlayFacts &f);

// Draws the overlay into the window of that size (the window's framebuffer bound); called by
// the presentation between the copy of the frame and the swap.
void drawOverlayInWindow(int width, int height);
