// The host memory a capture needs at its size, against what this process may still take: a
// size the machine cannot hold is refused before anything is written, instead of being ended
// half way by the allocator or the kernel's out-of-memory killer.
#pragma once

#include <cstddef>
#include <string>

// Bytes this process may still take: the least of the memory the system has available, the
// room left under its own limits (ulimit -v and -d) and under its control group's memory limit.
size_t memoryLeft();

// Bytes a capture of width × height frames takes at most: the GL's frame on a renderer that
// keeps it in host memory (colour and depth, each sample; and the resolved copy), the frames in
// flight to the writers and the one being filled, and each writer's own copy of a frame (RGB
// for PNG files, YUV 4:2:0 for the video).
size_t captureMemoryNeed(int width, int height, int samples, bool video, int writerThreads);

// "1.5 GiB", "640 MiB": a size as people read it.
std::string memoryText(size_t bytes);
