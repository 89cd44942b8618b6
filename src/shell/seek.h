// Seeking and frame stepping: the show at any moment of its clock, rebuilt from the nearest
// snapshot before it (or from where it stands, when that is nearer) by running the steps in
// between with their pixels skipped, so the frame shown is the very frame of one frame per
// centisecond at that moment. The music follows through the player's seek command.
#pragma once

#include <cstdint>

// The moments Page Up and Page Down go to, in centiseconds: the start, the effects' starts,
// the scroller's start and the flashes.
constexpr int32_t showChapters[] = {0, 750, 1501, 2626, 5001, 5851, 8857, 12288, 14287, 19950, 20150, 20201};

// The chapter before `now` (a little grace: pressed just after a chapter began, it goes to the
// one before) and the chapter after it; the first and last chapters stay where they are.
int32_t previousChapter(int32_t now);
int32_t nextChapter(int32_t now);

// Rebuilds the show at `target` (clamped to 0 and up), presents it, and sets the clock to read
// `target`: now, or, while paused, from the resume on. Does nothing before the first step.
void seekShow(int32_t target);
