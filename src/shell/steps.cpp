// The step bookkeeping behind display() and the capture: which centiseconds of the show have
// run, and running the ones due with the clock held on each.
#include "shell/steps.h"

#include "platform/render.h"
#include "shell/democlock.h"
#include "shell/snapshot.h"
#include "shell/screenshot.h"
#include "shell/timeline.h"

namespace {
bool anyStep = false;
int32_t lastStep = -1;
StepCounts counts;
}  // namespace

int32_t runShowSteps(int32_t now, bool drawLast) {
    const int32_t first = anyStep ? lastStep + 1 : 0;
    if (!anyStep && now >= 0) keepSnapshotAfter(-1);
    for (int32_t c = first; c <= now; ++c) {
        bool drawn = drawLast && c == now;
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
    return now >= first ? now - first + 1 : 0;
}

int32_t stepsBehind(int32_t now) { return anyStep ? now - lastStep : 0; }

void skipShowStepsTo(int32_t now) {
    lastStep = now - 1;
    anyStep = true;
}

void forgetShowSteps() {
    anyStep = false;
    lastStep = -1;
    forgetSnapshots();
}

int32_t lastShowStep() { return anyStep ? lastStep : -1; }

void setLastShowStep(int32_t step) {
    anyStep = step >= 0;
    lastStep = anyStep ? step : -1;
}

StepCounts stepCounts() { return counts; }
