// The frame counter that the library preloaded into the demo (frame_counter.cpp) increments at
// every presented frame, read from the test through a shared file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "demo_process.h"

// The frame counter the preloaded library increments in the demo.
struct FrameCounter {
    std::string path;
    std::atomic<uint64_t> *count = nullptr;
    FrameCounter() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalis-frames-XXXXXX").string();
        int fd = mkstemp(&pattern[0]);
        path = pattern;
        if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) return;
        void *at = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (at != MAP_FAILED) count = static_cast<std::atomic<uint64_t> *>(at);
    }
    ~FrameCounter() {
        if (count) munmap(count, sizeof(uint64_t));
        unlink(path.c_str());
    }
    uint64_t frames() const { return count ? count->load() : 0; }
    // Frames a second over the next `seconds`.
    double rate(double seconds) const {
        uint64_t before = frames();
        double start = now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return double(frames() - before) / (now() - start);
    }
};
