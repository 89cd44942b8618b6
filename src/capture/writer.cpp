// The frame queue and its threads. The frame being filled is the one buffer outside the queue
// and the spares; the queue is full when it and the frames queued or being written reach the
// most allowed.
#include "capture/writer.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

struct FrameWriter {
    size_t frameBytes = 0;
    WriteFrame write = nullptr;
    void *user = nullptr;
    size_t most = 0;  // frames queued or being written, at most
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<long, std::vector<unsigned char>>> queue;
    std::vector<std::vector<unsigned char>> spare;
    std::vector<unsigned char> filling;  // handed out by frameBuffer, not yet queued
    bool handedOut = false;
    size_t busy = 0;  // frames taken by a thread and not yet written
    bool closing = false;
    std::string error;  // the first failure
    std::vector<std::thread> threads;
};

namespace {
// Frames that may wait for each thread.
constexpr size_t queuedPerThread = 3;

// The memory the frames in flight may take before there are fewer of them than queuedPerThread
// a thread: far above what HD frames need (six 2880x2160 frames are 150 MB), while a 16384x16384
// capture keeps one 1 GiB frame a thread instead of three.
constexpr size_t inFlightBytes = size_t(512) << 20;

// One frame written, memory running out told like any failed write.
bool writeOne(FrameWriter *w, long frame, const unsigned char *pixels, std::string *error) {
    try {
        return w->write(w->user, frame, pixels, error);
    } catch (const std::bad_alloc &) {
        *error = "out of memory";
        return false;
    }
}

// A writer thread: takes frames until closed and drained, or until a write fails.
void writeQueued(FrameWriter *w) {
    std::unique_lock<std::mutex> hold(w->lock);
    for (;;) {
        w->changed.wait(hold, [w] { return !w->queue.empty() || w->closing; });
        if (w->queue.empty()) return;
        auto item = std::move(w->queue.front());
        w->queue.pop_front();
        ++w->busy;
        bool go = w->error.empty();
        hold.unlock();
        std::string error;
        bool ok = !go || writeOne(w, item.first, item.second.data(), &error);
        hold.lock();
        --w->busy;
        if (!ok && w->error.empty()) w->error = error;
        w->spare.push_back(std::move(item.second));
        w->changed.notify_all();
    }
}
}  // namespace

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

size_t framesInFlight(size_t frameBytes, int threads) {
    const size_t n = size_t(threads < 1 ? 1 : threads), fit = inFlightBytes / (frameBytes ? frameBytes : 1);
    return std::max(n, std::min(queuedPerThread * n, fit));
}

FrameWriter *startFrameWriter(size_t frameBytes, int threads, WriteFrame write, void *user) {
    auto *w = new FrameWriter;
    w->frameBytes = frameBytes;
    w->write = write;
    w->user = user;
    if (threads < 1) threads = 1;
    w->most = framesInFlight(frameBytes, threads);
    for (int i = 0; i < threads; ++i) w->threads.emplace_back(writeQueued, w);
    return w;
}

unsigned char *frameBuffer(FrameWriter *w) {
    std::unique_lock<std::mutex> hold(w->lock);
    if (!w->handedOut) {
        w->changed.wait(hold, [w] { return w->queue.size() + w->busy < w->most || !w->error.empty(); });
        if (!w->error.empty()) return nullptr;
        if (!w->spare.empty()) {
            w->filling = std::move(w->spare.back());
            w->spare.pop_back();
        }
        w->handedOut = true;
    }
    hold.unlock();
    try {
        w->filling.resize(w->frameBytes);
    } catch (const std::bad_alloc &) {
        std::lock_guard<std::mutex> again(w->lock);
        if (w->error.empty()) w->error = "out of memory";
        w->handedOut = false;
        return nullptr;
    }
    return w->filling.data();
}

bool queueFrame(FrameWriter *w, long frame) {
    std::lock_guard<std::mutex> hold(w->lock);
    if (!w->error.empty() || !w->handedOut) return false;
    w->queue.emplace_back(frame, std::move(w->filling));
    w->filling = {};
    w->handedOut = false;
    w->changed.notify_all();
    return true;
}

bool finishFrameWriter(FrameWriter *w, std::string *error) {
    {
        std::lock_guard<std::mutex> hold(w->lock);
        w->closing = true;
    }
    w->changed.notify_all();
    for (auto &t : w->threads) t.join();
    bool ok = w->error.empty();
    if (!ok) *error = w->error;
    delete w;
    return ok;
}
