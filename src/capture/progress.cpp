// Progress bar text and its pacing.
#include "capture/progress.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {
constexpr int barWidth = 30;
constexpr double refreshSeconds = 0.25;
// A progress line was written and not yet ended; a signal handler may end it.
std::atomic<bool> lineOpen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
}  // namespace

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string progressLine(long done, long total, double seconds) {
    if (total < 1) total = 1;
    if (done > total) done = total;
    // The count and total were clamped first, so filled stays within 0 to barWidth and the dashes
    // fill the rest; 500 of 1000 frames gives 15 '#' and 15 '-'.
    int filled = int(double(done) * barWidth / double(total));
    std::string bar(size_t(filled), '#');
    bar.append(size_t(barWidth - filled), '-');
    double fps = seconds > 0 ? done / seconds : 0;
    char tail[128];
    if (fps > 0) {
        // The time left is the frames still to do at the rate so far, rounded to the nearest
        // second: 500 frames left at 250 fps gives 2 s, shown as "0:02".
        long left = long((total - done) / fps + 0.5);
        std::snprintf(tail, sizeof tail, "%3d%%  %ld/%ld frames  %.1f fps  %ld:%02ld left", int(done * 100 / total),
                      done, total, fps, left / 60, left % 60);
    } else {
        std::snprintf(tail, sizeof tail, "%3d%%  %ld/%ld frames", int(done * 100 / total), done, total);
    }
    return "[" + bar + "] " + tail;
}

Progress startProgress(long total) {
    Progress p;
    p.total = total;
    p.started = steadySeconds();
    return p;
}

void showProgress(Progress &p, long done) {
    double now = steadySeconds();
    bool last = done >= p.total;
    // A lastShown of −1 means nothing was written yet, so the first call always writes; later
    // calls within 0.25 s are dropped unless they show the last frame.
    if (!last && p.lastShown >= 0 && now - p.lastShown < refreshSeconds) return;
    p.lastShown = now;
    // Padding clears what a longer previous line left behind.
    std::fprintf(stderr, "\r%-90s%s", progressLine(done, p.total, now - p.started).c_str(), last ? "\n" : "");
    std::fflush(stderr);
    // The last line already ended with its newline, so only an unfinished line stays marked open
    // for endProgressLine or a signal handler to end.
    lineOpen = !last;
}

void endProgressLine() {
    // The exchange clears the mark as it reads it, so the line is ended once even when
    // takeOpenProgressLine runs in a signal handler at the same time.
    if (lineOpen.exchange(false)) std::fputc('\n', stderr);
}

bool takeOpenProgressLine() { return lineOpen.exchange(false); }
