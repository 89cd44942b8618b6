// Taking and restoring the show's whole state.
#include "shell/snapshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/credits.h"
#include "effects/scrollers.h"
#include "effects/stars.h"
#include "platform/random.h"
#include "shell/steps.h"

ShowSnapshot takeSnapshot() {
    ShowSnapshot s{};
    std::memcpy(s.particles, fireworks, sizeof fireworks);
    s.rot = rot;
    s.timeline = timelineState();
    s.effectStartTime = effectStartTime;
    s.scrollStartTime = scrollStartTime;
    s.scrollPauseTime = scrollPauseTime;
    s.lastEffect = lastEffect;
    s.scrollText = scrollText;
    s.creditsReset = creditsReset;
    s.scrolltimer = scrolltimer;
    s.random = randomGenerator();
    s.lastStep = lastShowStep();
    return s;
}

void restoreSnapshot(const ShowSnapshot &s) {
    std::memcpy(fireworks, s.particles, sizeof fireworks);
    rot = s.rot;
    timelineState() = s.timeline;
    effectStartTime = s.effectStartTime;
    scrollStartTime = s.scrollStartTime;
    scrollPauseTime = s.scrollPauseTime;
    lastEffect = s.lastEffect;
    scrollText = s.scrollText;
    creditsReset = s.creditsReset;
    scrolltimer = s.scrolltimer;
    setRandomGenerator(s.random);
    setLastShowStep(s.lastStep);
}

bool sameShow(const ShowSnapshot &a, const ShowSnapshot &b) {
    return std::memcmp(a.particles, b.particles, sizeof a.particles) == 0 &&
           std::memcmp(&a.rot, &b.rot, sizeof a.rot) == 0 && a.timeline.effectCounter == b.timeline.effectCounter &&
           a.timeline.tmp == b.timeline.tmp && a.timeline.tmpTime == b.timeline.tmpTime &&
           a.effectStartTime == b.effectStartTime && a.scrollStartTime == b.scrollStartTime &&
           a.scrollPauseTime == b.scrollPauseTime && a.lastEffect == b.lastEffect && a.scrollText == b.scrollText &&
           a.creditsReset == b.creditsReset && a.scrolltimer == b.scrolltimer && a.random == b.random &&
           a.lastStep == b.lastStep;
}

namespace {
// One place for every snapshot that may be kept: the show before its first step, then one per
// interval up to keptSnapshotsUpTo. Made whole at the first keep (one block of about 4 MB), so
// that keeping more never changes the program's memory, however a show is sought through.
struct Kept {
    std::vector<ShowSnapshot> snapshots;
    std::vector<bool> there;
};
constexpr size_t keptPlaces = size_t(keptSnapshotsUpTo / snapshotInterval) + 2;

Kept &kept() {
    static Kept k;
    return k;
}

// The place of a step's snapshot: 0 for the show before its first step.
size_t placeOf(int32_t step) { return step < 0 ? 0 : size_t(step / snapshotInterval) + 1; }
}  // namespace

void keepSnapshotAfter(int32_t step) {
    if (step > keptSnapshotsUpTo || step < -1 || (step != -1 && step % snapshotInterval != 0)) return;
    Kept &k = kept();
    if (k.snapshots.empty()) {
        k.snapshots.resize(keptPlaces);
        k.there.assign(keptPlaces, false);
    }
    const size_t at = placeOf(step);
    if (k.there[at]) return;
    k.snapshots[at] = takeSnapshot();
    k.there[at] = true;
}

const ShowSnapshot *snapshotAtOrBefore(int32_t step) {
    const Kept &k = kept();
    if (k.snapshots.empty() || step < -1) return nullptr;
    for (size_t at = std::min(step > keptSnapshotsUpTo ? keptPlaces - 1 : placeOf(step), keptPlaces - 1) + 1; at-- > 0;)
        if (k.there[at]) return &k.snapshots[at];
    return nullptr;
}

void forgetSnapshots() {
    Kept &k = kept();
    if (!k.there.empty()) k.there.assign(keptPlaces, false);
}
