// The step bookkeeping behind display() and the capture: which centiseconds of the show have
// run, and running the ones due with the clock held on each.
#include "shell/steps.h"

#include <chrono>

#include "platform/render.h"
#include "shell/democlock.h"
#include "shell/snapshot.h"
#include "shell/screenshot.h"
#include "shell/timeline.h"

namespace {
bool anyStep = false;
int32_t lastStep = -1;
StepCounts counts;
long presentationBudget = catchUpBudgetUs;

// One step at its centisecond, drawn or with its pixels skipped.
void runStep(int32_t c, bool drawn) {
    if (!anyStep) keepSnapshotAfter(-1);
    if (drawn) noteStepToDraw();
    holdClock(c);
    if (!drawn) skipPixels(true);
    showStep();
    if (!drawn) skipPixels(false);
    releaseClock();
    lastStep = c;
    anyStep = true;
    counts.run++;
    if (drawn) counts.drawn++;
    keepSnapshotAfter(c);
}

int32_t firstDue() { return anyStep ? lastStep + 1 : 0; }
}  // namespace

int32_t runShowSteps(int32_t now, bool drawLast) {
    const int32_t first = firstDue();
    for (int32_t c = first; c <= now; ++c) runStep(c, drawLast && c == now);
    return now >= first ? now - first + 1 : 0;
}

int32_t runShowStepsWithin(int32_t now, long budgetUs) {
    using Clock = std::chrono::steady_clock;
    const int32_t first = firstDue();
    // Real time, whatever clock the show reads: the budget is the machine's.
    const Clock::time_point until = Clock::now() + std::chrono::microseconds(budgetUs);
    int32_t c = first;
    for (; c < now && Clock::now() < until; ++c) runStep(c, false);
    if (c > now) return 0;
    runStep(c, true);
    return c - first + 1;
}

long presentationBudgetUs() { return presentationBudget; }
void setPresentationBudgetUs(long us) { presentationBudget = us; }

int32_t stepsBehind(int32_t now) { return anyStep ? now - lastStep : 0; }

void forgetShowSteps() {
    anyStep = false;
    lastStep = -1;
    forgetSnapshots();
}

void restartShow() {
    if (!anyStep) return;
    if (const ShowSnapshot *start = snapshotAtOrBefore(-1)) restoreSnapshot(*start);
    anyStep = false;
    lastStep = -1;
}

int32_t lastShowStep() { return anyStep ? lastStep : -1; }

void setLastShowStep(int32_t step) {
    anyStep = step >= 0;
    lastStep = anyStep ? step : -1;
}

StepCounts stepCounts() { return counts; }
