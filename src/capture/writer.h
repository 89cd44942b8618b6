// Written frames handed to threads of their own, so that compressing and encoding overlap the
// drawing: PNG files on as many threads as this process may use cores (each frame its own
// file, in any order), or the pipe to the video encoder on one thread (in order). At most a
// few frames wait for each thread, fewer when frames are very large; a full queue makes the
// capture wait. Memory running out while a frame is taken or written fails like a write.
#pragma once

#include <cstddef>
#include <string>

// Writes one frame (RGB bytes, top row first); false with *error (one line) on failure.
using WriteFrame = bool (*)(void *user, long frame, const unsigned char *rgb, std::string *error);

struct FrameWriter;

// Frames of frameBytes that may be queued or being written at once on that many threads: a few
// for each thread, as long as they stay within a bound of memory, and at least one each.
size_t framesInFlight(size_t frameBytes, int threads);

// Starts threads that hand each queued frame of frameBytes bytes to write.
FrameWriter *startFrameWriter(size_t frameBytes, int threads, WriteFrame write, void *user);

// A buffer of frameBytes for the next frame, to be filled and queued with queueFrame (one at a
// time). Waits while the queue is full; nullptr once an earlier write has failed. Buffers are
// kept and reused: a fresh allocation of a few megabytes a frame would cost its page faults.
unsigned char *frameBuffer(FrameWriter *writer);

// Queues the buffer frameBuffer handed out, filled with the frame. false once an earlier write
// has failed.
bool queueFrame(FrameWriter *writer, long frame);

// Writes what is queued, ends the threads and frees the writer. false with *error set when
// any write failed (the first failure).
bool finishFrameWriter(FrameWriter *writer, std::string *error);

// The cores this process may run on (its affinity mask, as taskset sets it); at least 1.
int usableCores();
