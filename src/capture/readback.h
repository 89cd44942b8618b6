// Reading drawn frames back from GL. The pixels come as GL holds them, RGBA with the bottom row
// first: Mesa reads that format with a plain copy, where RGB would be converted pixel by pixel
// on the drawing thread. Turning them into RGB top row first is left to the writer threads
// (rgbTopFirst), or to ffmpeg.
//
// Pipelined, each written frame is first copied on GL's side into one of a few renderbuffers
// of its own (a blit, which GL queues with the drawing), and read from there only after the
// next written frames have been drawn and copied: the read then finds its copy long done, and GL
// renders the next frame while this thread goes on with the show. Plain, each frame is read as
// soon as it is drawn, which makes this thread wait for GL to finish it. Both give the same
// bytes. Plain is the default: on llvmpipe with two cores the rasteriser's threads already
// fill both, and the extra copy cost more than the overlap won (docs/performance.md); the
// pipelined path is there for a GL that draws on its own hardware.
//
// Pixel-buffer objects would give the same overlap on a GL that copies into them
// asynchronously; Mesa's llvmpipe copies into them at once, on the drawing thread, waiting for
// the frame (measured: docs/performance.md), so the copy is made in renderbuffers instead.
#pragma once

#include <GL/gl.h>

#include <cstddef>

// Bytes a pixel in what the read-back hands out.
constexpr int readbackPixelBytes = 4;

// Copies in turn: a frame is read once the next ones have been drawn and copied, so that the
// rasteriser has long finished it (llvmpipe makes a read wait for every frame in flight when
// the one read is not done yet).
constexpr int readbackCopies = 3;

struct Readback {
    int width = 0, height = 0;
    bool pipelined = false;
    GLuint copies[readbackCopies] = {}, colours[readbackCopies] = {};  // framebuffers and their colour
    long inCopy[readbackCopies] = {-1, -1, -1};  // the frame each copy holds; −1: none
    int nextCopy = 0;
    long ready = -1;  // plain: the frame drawn and not yet read
};

// Bytes of one frame as read back.
size_t readbackBytes(const Readback *r);

// Prepares reading width × height frames; pipelined when asked and GL makes the copies (falls
// back to plain reads otherwise).
void openReadback(Readback *r, int width, int height, bool pipelined);

// Frame k has just been drawn (and resolved, frame.h): pipelined, it is copied on GL's side;
// plain, it is noted for reading at once.
void readFrame(Readback *r, long frame);

// The oldest frame that may be read now, −1 when none. While frames are still being drawn
// (finishing false) a pipelined read-back reads a copy only when all are taken.
long nextReadyFrame(const Readback *r, bool finishing);

// Reads that frame's pixels into `into` (readbackBytes of it) and forgets it.
void readReadyFrame(Readback *r, unsigned char *into);

// Frees the copies.
void closeReadback(Readback *r);

// The environment's choice: CORVALIS_CAPTURE_PIPELINE=1 reads through the copies (to compare
// the two paths); anything else, or nothing, reads plainly.
bool pipelinedReadbackWanted();

// Read-back pixels (RGBA, bottom row first) as RGB bytes, top row first.
void rgbTopFirst(const unsigned char *rgbaBottomFirst, int width, int height, unsigned char *rgb);
