// A snapshot of the show: everything that one step carries to the next (the particle table,
// the star field's turning, the timeline and its scroll values, the credits' caption reset, the
// place in the random sequence, the last step run). Putting one back and running the steps
// after it gives exactly what running the show from its start gives, so a moment can be
// reached from the nearest snapshot before it, and a step can be drawn again. About 12 KB.
//
// The stars' places and the texture table are made once at start-up and never change, so
// they are not part of it.
#pragma once

#include <cstdint>
#include <random>

#include "effects/fireworks.h"
#include "shell/timeline.h"

struct ShowSnapshot {
    Particle particles[particleCount];
    float rot;
    TimelineState timeline;
    int32_t effectStartTime, scrollStartTime, scrollPauseTime, lastEffect;
    const char *scrollText;
    int32_t creditsReset;
    int32_t scrolltimer;
    std::minstd_rand random;
    int32_t lastStep;  // −1: no step has run
};

// The show as it stands now.
ShowSnapshot takeSnapshot();

// Puts the show back as it stood when the snapshot was taken.
void restoreSnapshot(const ShowSnapshot &s);

// True when two snapshots hold the same show, bit for bit in every particle.
bool sameShow(const ShowSnapshot &a, const ShowSnapshot &b);

// Snapshots kept on the way, one after every snapshotInterval-th step (and one of the show as
// it stood before its first step), so that any moment already passed is at most that many
// steps from one. Up to keptSnapshotsUpTo: past it the show is only the closing scroller,
// whose steps cost next to nothing.
constexpr int32_t snapshotInterval = 100;
constexpr int32_t keptSnapshotsUpTo = 36000;

// Called before step 0 (with −1) and after every step: keeps a snapshot when the step is −1
// or a multiple of the interval and none is kept for it yet.
void keepSnapshotAfter(int32_t step);

// The kept snapshot of the latest step at or before `step`; nullptr when none is.
const ShowSnapshot *snapshotAtOrBefore(int32_t step);

// Forgets every kept snapshot (the song starts anew from the title).
void forgetSnapshots();
