// Show steps: the show advances exactly one step per centisecond of the demo clock, whatever
// the rate at which frames are presented. A step is everything one frame of the show does
// (the timeline, the star field and its sub-effect, the scrollers), run with the demo clock
// held at the step's own centisecond. The particles move and age once a step, relaunch on
// their centiseconds, and the star field's turning lags one step, so the show is the one it
// was made as: one frame per centisecond. Only the last step before a presentation is drawn;
// the ones before it run with their pixels skipped, which leaves every piece of show state as
// drawing would (they make the same calls and the same random draws, only the rasteriser is
// off).
//
// Every step runs, always, in order: a show that falls behind (a stopped process, a suspended
// machine, a busy one) runs the steps it missed, within a budget per presentation, and so
// never leaves the show a capture shows.
#pragma once

#include <cstdint>

// The longest a presentation spends on steps whose pixels are skipped, in microseconds. Half a
// frame at 60 Hz: with the drawn step (a few milliseconds on a software rasteriser) the
// presentation still fits in a frame, so a show catching up keeps moving on screen, while a
// skipped step costs 1 to 30 µs, so each presentation replays 3 to 80 seconds of show a
// second: a minute's stall is made good in well under a second, an hour's in a few.
constexpr long catchUpBudgetUs = 8000;

// The budget each presentation gets: catchUpBudgetUs unless set otherwise. A harness that
// checks what the steps do rather than how long they take lifts it, so that a loaded machine
// cannot cut one of its presentations short at random.
long presentationBudgetUs();
void setPresentationBudgetUs(long us);

// Runs every step from the one after the last run up to and including `now` (from step 0
// when none has run since the show started). The last one is drawn when drawLast is set; all
// others skip their pixels. Nothing runs when `now` is not past the last step. Returns how
// many steps ran.
int32_t runShowSteps(int32_t now, bool drawLast);

// runShowSteps that stops early once budgetUs of real time have gone on skipped steps: the
// step it stops at is drawn, and the next call goes on from there. Always runs (and draws) at
// least one step when `now` is past the last one.
int32_t runShowStepsWithin(int32_t now, long budgetUs);

// How many steps lie between the last one run and `now`; 0 before the first step.
int32_t stepsBehind(int32_t now);

// Forgets the steps run and the snapshots kept on the way: the show's state as it stands is
// its start, and the next runShowSteps begins at step 0 (start-up, tests).
void forgetShowSteps();

// The song starts anew (its report 0 after it stopped): the whole show is put back as it
// stood before its first step, random sequence included, and the next runShowSteps begins at
// step 0. The kept snapshots stay good: every run of the show is the same.
void restartShow();

// The last step run, or −1 when none has run since the show started.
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
