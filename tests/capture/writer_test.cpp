// The frame writers' threads: one thread keeps the frames in order (the pipe to ffmpeg),
// several write every frame; a failed write stops the queue and is told once, memory running
// out in a write too; buffers are reused rather than made anew each frame, and fewer are kept
// in flight when frames are very large. CI runs these under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "capture/writer.h"

namespace {

struct Written {
    std::mutex lock;
    std::vector<long> frames;
    std::vector<unsigned char> firstBytes;
    std::set<const unsigned char *> buffers;
    long failAt = -1;
    long outOfMemoryAt = -1;
};

bool record(void *user, long frame, const unsigned char *pixels, std::string *error) {
    auto *w = static_cast<Written *>(user);
    std::lock_guard<std::mutex> hold(w->lock);
    if (frame == w->failAt) {
        *error = "cannot write frame " + std::to_string(frame);
        return false;
    }
    if (frame == w->outOfMemoryAt) throw std::bad_alloc();  // as a PNG writer's buffer would
    w->frames.push_back(frame);
    w->firstBytes.push_back(pixels[0]);
    w->buffers.insert(pixels);
    return true;
}

// Queues frames 0 … count − 1, each filled with its number; false at the first refusal.
bool queueFrames(FrameWriter *writer, long count) {
    for (long k = 0; k < count; ++k) {
        unsigned char *buffer = frameBuffer(writer);
        if (!buffer) return false;
        std::fill(buffer, buffer + 64, static_cast<unsigned char>(k));
        if (!queueFrame(writer, k)) return false;
    }
    return true;
}

TEST(FrameWriter, OneThreadWritesEveryFrameInOrderFromAFewReusedBuffers) {
    Written w;
    FrameWriter *writer = startFrameWriter(64, 1, record, &w);
    ASSERT_TRUE(queueFrames(writer, 200));
    std::string error;
    ASSERT_TRUE(finishFrameWriter(writer, &error)) << error;
    ASSERT_EQ(w.frames.size(), 200u);
    for (long k = 0; k < 200; ++k) {
        EXPECT_EQ(w.frames[size_t(k)], k);
        EXPECT_EQ(w.firstBytes[size_t(k)], static_cast<unsigned char>(k)) << "frame " << k << " holds another's pixels";
    }
    EXPECT_LE(w.buffers.size(), 5u) << "a buffer allocated for every frame";
}

TEST(FrameWriter, SeveralThreadsWriteEveryFrameOnce) {
    Written w;
    FrameWriter *writer = startFrameWriter(64, 4, record, &w);
    ASSERT_TRUE(queueFrames(writer, 300));
    std::string error;
    ASSERT_TRUE(finishFrameWriter(writer, &error)) << error;
    std::vector<long> frames = w.frames;
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames.size(), 300u);
    for (long k = 0; k < 300; ++k) EXPECT_EQ(frames[size_t(k)], k);
    for (size_t i = 0; i < w.frames.size(); ++i)
        EXPECT_EQ(w.firstBytes[i], static_cast<unsigned char>(w.frames[i])) << "frame " << w.frames[i];
}

TEST(FrameWriter, AFailedWriteStopsTheQueueAndIsToldOnce) {
    Written w;
    w.failAt = 5;
    FrameWriter *writer = startFrameWriter(64, 1, record, &w);
    EXPECT_FALSE(queueFrames(writer, 1000)) << "the queue went on taking frames after a failure";
    std::string error;
    EXPECT_FALSE(finishFrameWriter(writer, &error));
    EXPECT_EQ(error, "cannot write frame 5");
    EXPECT_EQ(w.frames, (std::vector<long>{0, 1, 2, 3, 4})) << "frames after the failure were written";
}

TEST(FrameWriter, MemoryRunningOutInAWriteFailsLikeAWrite) {
    for (int threads : {1, 3}) {
        Written w;
        w.outOfMemoryAt = 7;
        FrameWriter *writer = startFrameWriter(64, threads, record, &w);
        queueFrames(writer, 500);
        std::string error;
        EXPECT_FALSE(finishFrameWriter(writer, &error)) << threads << " threads";
        EXPECT_EQ(error, "out of memory");
        EXPECT_EQ(std::count(w.frames.begin(), w.frames.end(), 7), 0);
    }
}

TEST(FrameWriter, VeryLargeFramesAreFewerInFlightButOneAThreadAtLeast) {
    const size_t mib = size_t(1) << 20;
    // 640x480 and 2880x2160 frames: three a thread.
    EXPECT_EQ(framesInFlight(640 * 480 * 4, 2), 6u);
    EXPECT_EQ(framesInFlight(2880 * 2160 * 4, 2), 6u);
    // 8192x8192 (256 MiB): two in all, one a thread; 16384x16384 (1 GiB): one a thread.
    EXPECT_EQ(framesInFlight(256 * mib, 2), 2u);
    EXPECT_EQ(framesInFlight(256 * mib, 1), 2u);
    EXPECT_EQ(framesInFlight(1024 * mib, 2), 2u);
    EXPECT_EQ(framesInFlight(1024 * mib, 1), 1u);
    EXPECT_EQ(framesInFlight(1024 * mib, 0), 1u);
}

TEST(FrameWriter, UsableCoresFollowTheAffinityMask) {
    cpu_set_t saved, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableCores(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(usableCores(), CPU_COUNT(&saved));
}

}  // namespace
