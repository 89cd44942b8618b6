// Frame read-back through a ring of copies.
#define GL_GLEXT_PROTOTYPES 1
#include "capture/readback.h"

#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

#include "platform/frame.h"

namespace {
// The copy holding the oldest frame, or −1.
int oldestCopy(const Readback *r) {
    // The smallest frame number among the filled copies counts as the oldest; empty copies hold −1
    // and are passed over.
    int oldest = -1;
    for (int b = 0; b < readbackCopies; ++b)
        if (r->inCopy[b] >= 0 && (oldest < 0 || r->inCopy[b] < r->inCopy[oldest])) oldest = b;
    return oldest;
}

// Colour renderbuffers of the frame's size, each in a framebuffer; false when GL has none.
bool makeCopies(Readback *r) {
    glGenFramebuffers(readbackCopies, r->copies);
    glGenRenderbuffers(readbackCopies, r->colours);
    bool made = true;
    // A zero name from glGen stops the setup before any storage is made.
    for (int b = 0; b < readbackCopies; ++b) made = made && r->copies[b] && r->colours[b];
    for (int b = 0; made && b < readbackCopies; ++b) {
        glBindRenderbuffer(GL_RENDERBUFFER, r->colours[b]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, r->width, r->height);
        glBindFramebuffer(GL_FRAMEBUFFER, r->copies[b]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r->colours[b]);
        // Each pass overwrites made, so the loop stops at the first copy whose framebuffer is
        // incomplete.
        made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    bindFrame();
    return made;
}
}  // namespace

size_t readbackBytes(const Readback *r) { return size_t(r->width) * size_t(r->height) * readbackPixelBytes; }

bool pipelinedReadbackWanted() {
    const char *v = std::getenv("CORVALIS_CAPTURE_PIPELINE");
    return v && std::strcmp(v, "1") == 0;
}

void openReadback(Readback *r, int width, int height, bool pipelined) {
    *r = Readback{};
    r->width = width;
    r->height = height;
    if (!pipelined) return;
    // On failure, closeReadback resets the whole struct, which clears width and height, so they
    // are set again for the plain reads.
    r->pipelined = makeCopies(r);
    if (!r->pipelined) closeReadback(r);
    r->width = width;
    r->height = height;
}

void readFrame(Readback *r, long frame) {
    if (!r->pipelined) {
        // Plain reads only note the frame here; the pixels are read in readReadyFrame.
        r->ready = frame;
        return;
    }
    // The copy is free: its frame was read before this one was drawn.
    const int b = r->nextCopy;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r->copies[b]);
    // The blit copies from the framebuffer bound for reading into this copy, and GL queues it with
    // the drawing instead of waiting for it.
    glBlitFramebuffer(0, 0, r->width, r->height, 0, 0, r->width, r->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindFrame();
    r->inCopy[b] = frame;
    // The copies are used in turn, 0, 1, 2, 0 and so on.
    r->nextCopy = (b + 1) % readbackCopies;
}

long nextReadyFrame(const Readback *r, bool finishing) {
    if (!r->pipelined) return r->ready;
    const int oldest = oldestCopy(r);
    if (oldest < 0) return -1;
    bool allTaken = true;
    for (long frame : r->inCopy) allTaken = allTaken && frame >= 0;
    // With copies holding frames 4, 5 and 6, frame 4 is returned. With 4 and 5 only, −1 comes back
    // until finishing is set, which then drains the rest.
    return allTaken || finishing ? r->inCopy[oldest] : -1;
}

void readReadyFrame(Readback *r, unsigned char *into) {
    if (!r->pipelined) {
        // The frame just drawn, from the read framebuffer resolveFrame left bound.
        glReadPixels(0, 0, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, into);
        // Resetting ready makes nextReadyFrame answer −1 until readFrame notes the next frame.
        r->ready = -1;
        return;
    }
    const int oldest = oldestCopy(r);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r->copies[oldest]);
    glReadPixels(0, 0, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, into);
    bindFrame();
    // Freeing the copy makes nextReadyFrame wait until the ring is full again.
    r->inCopy[oldest] = -1;
}

void closeReadback(Readback *r) {
    if (r->copies[0]) glDeleteFramebuffers(readbackCopies, r->copies);
    if (r->colours[0]) glDeleteRenderbuffers(readbackCopies, r->colours);
    *r = Readback{};
}

void rgbTopFirst(const unsigned char *rgba, int width, int height, unsigned char *rgb) {
    const size_t inRow = size_t(width) * 4, outRow = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        // Output row y comes from input row height − 1 − y: at a height of 480, output row 0 is
        // input row 479.
        const unsigned char *in = rgba + size_t(height - 1 - y) * inRow;
        unsigned char *out = rgb + size_t(y) * outRow;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            // Only red, green and blue are kept; each pixel's fourth byte is skipped.
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}
