// Frame read-back through two pixel-buffer objects in turn.
#define GL_GLEXT_PROTOTYPES 1
#include "capture/readback.h"

#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace {
// Unmaps the buffer handed out last, if any.
void release(Readback *r) {
    if (r->mapped < 0) return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r->buffers[r->mapped]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    r->mapped = -1;
    r->pixels = nullptr;
}
}  // namespace

size_t readbackBytes(const Readback *r) { return size_t(r->width) * size_t(r->height) * readbackPixelBytes; }

bool pipelinedReadbackWanted() {
    const char *v = std::getenv("CORVALIS_CAPTURE_PIPELINE");
    return !(v && std::strcmp(v, "0") == 0);
}

void openReadback(Readback *r, int width, int height, bool pipelined) {
    *r = Readback{};
    r->width = width;
    r->height = height;
    if (pipelined) {
        glGenBuffers(2, r->buffers);
        r->pipelined = r->buffers[0] != 0 && r->buffers[1] != 0;
    }
    if (r->pipelined) {
        for (GLuint b : r->buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(readbackBytes(r)), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
}

void readFrame(Readback *r, long frame, unsigned char *into) {
    if (!r->pipelined) {
        glReadPixels(0, 0, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, into);
        r->into = into;
        r->ready = frame;
        return;
    }
    release(r);
    // The buffer is free: takeFrame has emptied it by now (at most one frame in flight).
    const int b = r->nextBuffer;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r->buffers[b]);
    glReadPixels(0, 0, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound at once: a pack buffer left bound would turn every other glReadPixels into a
    // write at an offset of it (the screenshot's, the tests').
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    r->inBuffer[b] = frame;
    r->nextBuffer = 1 - b;
}

long takeFrame(Readback *r, bool finishing) {
    if (!r->pipelined) {
        long frame = r->ready;
        r->ready = -1;
        return frame;
    }
    release(r);
    // The older of the two buffers in use; the newer stays in flight until the next frame is
    // read, unless finishing.
    int older = -1, inUse = 0;
    for (int b = 0; b < 2; ++b) {
        if (r->inBuffer[b] < 0) continue;
        ++inUse;
        if (older < 0 || r->inBuffer[b] < r->inBuffer[older]) older = b;
    }
    if (older < 0 || (inUse < 2 && !finishing)) return -1;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r->buffers[older]);
    r->pixels = static_cast<const unsigned char *>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(readbackBytes(r)), GL_MAP_READ_BIT));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    long frame = r->inBuffer[older];
    r->inBuffer[older] = -1;
    if (!r->pixels) return readbackFailed;
    r->mapped = older;
    return frame;
}

void closeReadback(Readback *r) {
    release(r);
    if (r->pipelined) glDeleteBuffers(2, r->buffers);
    *r = Readback{};
}

void rgbTopFirst(const unsigned char *rgba, int width, int height, unsigned char *rgb) {
    const size_t inRow = size_t(width) * 4, outRow = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const unsigned char *in = rgba + size_t(height - 1 - y) * inRow;
        unsigned char *out = rgb + size_t(y) * outRow;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}
