// Reading drawn frames back from GL. The pixels come as GL holds them, RGBA with the bottom row
// first: Mesa reads that format with a plain copy, where RGB would be converted pixel by pixel
// on the drawing thread. Turning them into RGB top row first is left to the writer threads
// (rgbTopFirst), or to ffmpeg. Pipelined, a frame is read into a pixel-buffer object and taken
// out only after the next written frame has been drawn, so that GL's copy need not stall the
// drawing; plain, each frame is read as soon as it is drawn. Both give the same bytes.
#pragma once

#include <GL/gl.h>

#include <cstddef>

// Bytes a pixel in what the read-back hands out.
constexpr int readbackPixelBytes = 4;

struct Readback {
    int width = 0, height = 0;
    bool pipelined = false;
    GLuint buffers[2] = {0, 0};
    long inBuffer[2] = {-1, -1};  // the frame each buffer holds; −1: none
    int nextBuffer = 0;
    int mapped = -1;                      // the buffer whose pixels are handed out, mapped
    unsigned char *into = nullptr;        // where the plain read put its frame
    long ready = -1;                      // the plain read's frame, not yet taken
    const unsigned char *pixels = nullptr;  // the pipelined frame taken: RGBA, bottom row first
};

// Bytes of one frame as read back.
size_t readbackBytes(const Readback *r);

// Prepares reading width × height frames; pipelined when asked and the GL has pixel-buffer
// objects (falls back to plain reads otherwise).
void openReadback(Readback *r, int width, int height, bool pipelined);

// Starts reading frame k from the bound read framebuffer (the frame just drawn, resolved):
// pipelined into a pixel buffer, plainly straight into `into` (readbackBytes of it).
void readFrame(Readback *r, long frame, unsigned char *into);

// What takeFrame answers when GL would not hand a buffer's pixels over.
constexpr long readbackFailed = -2;

// The oldest frame read and not yet taken; −1 when none is to be taken yet, readbackFailed when
// GL failed. A pipelined frame's pixels are at r->pixels until the next takeFrame or
// closeReadback; a plain one is already where readFrame was told to put it (r->into). While frames
// are still being drawn (finishing false) a pipelined read keeps its last frame in flight;
// finishing takes everything.
long takeFrame(Readback *r, bool finishing);

// Frees the buffers.
void closeReadback(Readback *r);

// The environment's choice: CORVALIS_CAPTURE_PIPELINE=0 reads each frame plainly (to compare
// the two paths); anything else, or nothing, pipelines.
bool pipelinedReadbackWanted();

// Read-back pixels (RGBA, bottom row first) as RGB bytes, top row first.
void rgbTopFirst(const unsigned char *rgbaBottomFirst, int width, int height, unsigned char *rgb);
