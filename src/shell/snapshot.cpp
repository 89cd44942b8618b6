// Taking and restoring the show's whole state.
#include "shell/snapshot.h"

#include <cstring>
#include <map>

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
std::map<int32_t, ShowSnapshot> &kept() {
    static std::map<int32_t, ShowSnapshot> snapshots;
    return snapshots;
}
}  // namespace

void keepSnapshotAfter(int32_t step) {
    if (step > keptSnapshotsUpTo || (step != -1 && step % snapshotInterval != 0)) return;
    if (kept().count(step)) return;
    kept().emplace(step, takeSnapshot());
}

const ShowSnapshot *snapshotAtOrBefore(int32_t step) {
    auto after = kept().upper_bound(step);
    if (after == kept().begin()) return nullptr;
    return &std::prev(after)->second;
}

void forgetSnapshots() {
    if (!kept().empty()) kept().clear();
}
