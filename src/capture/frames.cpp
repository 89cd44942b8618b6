// The capture's frame loop on the virtual clock.
#include "capture/frames.h"

#include <algorithm>
#include <vector>

#include "music/listener.h"
#include "platform/frame.h"
#include "platform/time.h"
#include "shell/democlock.h"
#include "capture/progress.h"
#include "capture/readback.h"
#include "shell/steps.h"

namespace {
// Seconds of the virtual clock at frame 0; any value would do, the clock counts from its reset.
constexpr long clockBase = 1000;

// The first frame whose time is at or after us: ⌈us × fps / 10⁶⌉.
long firstFrameAtOrAfter(long us, int fps) { return (us * fps + 999999) / 1000000; }
}  // namespace

long frameTimeUs(long frame, int fps) { return frame * 1000000 / fps; }

int32_t frameStep(long frame, int fps) { return int32_t(frame * 100 / fps); }

long frameSample(long frame, int fps) { return frame * (captureSampleRate / fps); }

CaptureSpan captureSpan(int fps, long fromUs, long toUs, const std::vector<long> &only) {
    CaptureSpan span;
    span.fps = fps;
    span.first = firstFrameAtOrAfter(fromUs, fps);
    span.end = std::max(span.first, firstFrameAtOrAfter(toUs, fps));
    if (!only.empty()) {
        for (long k : only)
            if (k >= span.first && k < span.end) span.only.push_back(k);
        std::sort(span.only.begin(), span.only.end());
        span.only.erase(std::unique(span.only.begin(), span.only.end()), span.only.end());
        if (span.only.empty()) {
            span.first = span.end = 0;  // none of the listed frames falls in the span
        } else {
            span.first = span.only.front();
            span.end = span.only.back() + 1;  // nothing after the last listed frame need run
        }
    }
    return span;
}

bool writesFrame(const CaptureSpan &span, long frame) {
    if (frame < span.first || frame >= span.end) return false;
    return span.only.empty() || std::binary_search(span.only.begin(), span.only.end(), frame);
}

long framesWritten(const CaptureSpan &span) {
    return span.only.empty() ? span.end - span.first : long(span.only.size());
}

bool runCaptureFrames(const CaptureSpan &span, FrameSink sink, const std::atomic<bool> *stop) {
    Readback readback;
    openReadback(&readback, frameDrawWidth(), frameDrawHeight(), pipelinedReadbackWanted());
    useVirtualClock(true);
    setVirtualTime(clockBase, 0);
    getTimeWithStatus(clockReset);
    playingSong.store(1, std::memory_order_relaxed);

    forgetShowSteps();
    Progress progress = startProgress(span.end);
    bool ok = true, stopped = false;
    // Hands over the frames that may be read now; all of them when finishing.
    auto handOver = [&](bool finishing) {
        for (long f; ok && (f = nextReadyFrame(&readback, finishing)) != -1;) {
            unsigned char *into = sink.buffer(sink.user);
            if (into) readReadyFrame(&readback, into);
            ok = into && sink.take(sink.user, f, into);
        }
    };
    for (long k = 0; ok && k < span.end; ++k) {
        if (stop && stop->load()) {
            stopped = true;
            break;
        }
        setVirtualTime(clockBase, frameTimeUs(k, span.fps));
        bool write = writesFrame(span, k);
        // Frame k shows the last step at or before its moment; the steps since the previous
        // frame run first, so every rate sees the show of one frame per centisecond.
        runShowSteps(frameStep(k, span.fps), write);
        if (write) {
            resolveFrame();
            readFrame(&readback, k);
        }
        handOver(false);
        // Once stopped, the line that says so stays the last.
        if (!(stop && stop->load())) showProgress(progress, k + 1);
    }
    // Frames already drawn are handed over even when stopped, so an interrupted capture ends
    // with the last frame it drew.
    if (ok) handOver(true);
    closeReadback(&readback);
    return ok && !stopped;
}
