// Reading drawn frames back from GL as RGB bytes, top row first. Pipelined, a frame's pixels
// are read into a pixel-buffer object and taken out only after the next written frame has been
// drawn, so that GL's copy overlaps the show's drawing instead of stalling it. Plain, each frame
// is read as soon as it is drawn. Both give the same bytes.
#pragma once

#include <vector>

#include <GL/gl.h>

struct Readback {
    int width = 0, height = 0;
    bool pipelined = false;
    GLuint buffers[2] = {0, 0};
    long inBuffer[2] = {-1, -1};  // the frame each buffer holds; −1: none
    int nextBuffer = 0;
    std::vector<unsigned char> bottomFirst;  // the plain read's GL rows
    std::vector<unsigned char> rgb;          // the frame handed out
    long ready = -1;                         // the plain read's frame, not yet taken
};

// Prepares reading width × height frames; pipelined when asked and the GL has pixel-buffer
// objects (falls back to plain reads otherwise).
void openReadback(Readback *r, int width, int height, bool pipelined);

// Starts reading frame k from the bound read framebuffer (the frame just drawn, resolved).
void readFrame(Readback *r, long frame);

// What takeFrame answers when GL would not hand a buffer's pixels over.
constexpr long readbackFailed = -2;

// The oldest frame read and not yet taken, its pixels in r->rgb; −1 when none is to be taken
// yet, readbackFailed when GL failed. While frames are still being drawn (finishing false) a pipelined read keeps its last
// frame in flight; finishing takes everything.
long takeFrame(Readback *r, bool finishing);

// Frees the buffers.
void closeReadback(Readback *r);

// The environment's choice: CORVALIS_CAPTURE_PIPELINE=0 reads each frame plainly (to compare
// the two paths); anything else, or nothing, pipelines.
bool pipelinedReadbackWanted();
