// The seek itself: choosing where to start from, running the steps, setting the clock.
#include "shell/seek.h"

#include <algorithm>
#include <iterator>

#include "platform/frame.h"
#include "shell/democlock.h"
#include "shell/pause.h"
#include "shell/snapshot.h"
#include "shell/steps.h"

namespace {
// Page Up within this long after a chapter began goes to the chapter before it, as a player's
// "previous track" does.
constexpr int32_t chapterGrace = 100;
}  // namespace

int32_t previousChapter(int32_t now) {
    int32_t found = showChapters[0];
    for (int32_t c : showChapters)
        if (c + chapterGrace <= now) found = c;
    return found;
}

int32_t nextChapter(int32_t now) {
    for (int32_t c : showChapters)
        if (c > now) return c;
    return showChapters[std::size(showChapters) - 1];
}

void seekShow(int32_t target) {
    const int32_t last = lastShowStep();
    if (last < 0) return;
    target = std::max<int32_t>(target, 0);
    if (target != last) {
        // From the nearest snapshot before the target (the target step itself must run, to be
        // drawn), unless the show already stands between that snapshot and the target: then
        // it simply runs on.
        const ShowSnapshot *from = snapshotAtOrBefore(target - 1);
        if (from && (target < last || from->lastStep > last)) restoreSnapshot(*from);
        runShowSteps(target, true);
    }
    setClockReading(target, showPaused());
    presentFrame();
}
