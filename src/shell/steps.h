// Show steps: the show advances exactly one step per centisecond of the demo clock, whatever
// the rate at which frames are presented. A step is everything one frame of the show does
// (the timeline, the star field and its sub-effect, the scrollers), run with the demo clock
// held at the step's own centisecond. The particles move and age once a step, relaunch on
// their centiseconds, and the star field's turning lags one step, so the show is the one it
// was made as: one frame per centisecond. Only the last step before a presentation is drawn;
// the ones before it run with their pixels skipped, which leaves every piece of show state as
// drawing would (they make the same calls and the same random draws, only the rasteriser is
// off).
#pragma once

#include <cstdint>

// A live show that falls further behind than this many steps (a quarter of a second: a
// stalled or stopped process) jumps to the present instead of replaying what it missed, as
// a late frame always did. Below it, every missed step is run, so ordinary hiccups and any
// display refresh rate leave the show unchanged.
constexpr int32_t maxCatchUpSteps = 25;

// Runs every step from the one after the last run up to and including `now` (from step 0
// when none has run since forgetShowSteps). The last one is drawn when drawLast is set; all
// others skip their pixels. Nothing runs when `now` is not past the last step. Returns how
// many steps ran.
int32_t runShowSteps(int32_t now, bool drawLast);

// How many steps lie between the last one run and `now`; 0 before the first step.
int32_t stepsBehind(int32_t now);

// Lets the steps before `now` go unrun: the next runShowSteps starts at `now`.
void skipShowStepsTo(int32_t now);

// Forgets the steps run and the snapshots kept on the way: the next runShowSteps starts again
// at step 0 (the song starts anew).
void forgetShowSteps();

// The last step run, or −1 when none has run since forgetShowSteps.
int32_t lastShowStep();

// Makes `step` the last step run (−1: none), as when the show's state is put back to what it
// was after that step.
void setLastShowStep(int32_t step);

// Steps run and steps drawn since the program started (for benchmarks and tests).
struct StepCounts {
    long run = 0;
    long drawn = 0;
};
StepCounts stepCounts();
