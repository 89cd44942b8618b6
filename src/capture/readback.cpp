// Frame read-back through two pixel-buffer objects in turn. Rows are packed tightly (any even
// width times three bytes need not be a multiple of four) and turned top row first while they
// are copied out of the mapped buffer.
#define GL_GLEXT_PROTOTYPES 1
#include "capture/readback.h"

#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace {
size_t rowBytes(const Readback *r) { return size_t(r->width) * 3; }

// GL's bottom-first rows into the frame handed out, top first.
void turnRows(Readback *r, const unsigned char *bottomFirst) {
    const size_t row = rowBytes(r);
    for (int y = 0; y < r->height; ++y)
        std::memcpy(r->rgb.data() + size_t(y) * row, bottomFirst + size_t(r->height - 1 - y) * row, row);
}
}  // namespace

bool pipelinedReadbackWanted() {
    const char *v = std::getenv("CORVALIS_CAPTURE_PIPELINE");
    return !(v && std::strcmp(v, "0") == 0);
}

void openReadback(Readback *r, int width, int height, bool pipelined) {
    *r = Readback{};
    r->width = width;
    r->height = height;
    const size_t bytes = rowBytes(r) * size_t(height);
    r->rgb.resize(bytes);
    if (pipelined) {
        glGenBuffers(2, r->buffers);
        r->pipelined = r->buffers[0] != 0 && r->buffers[1] != 0;
    }
    if (r->pipelined) {
        for (GLuint b : r->buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        r->bottomFirst.resize(bytes);
    }
}

void readFrame(Readback *r, long frame) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!r->pipelined) {
        glReadPixels(0, 0, r->width, r->height, GL_RGB, GL_UNSIGNED_BYTE, r->bottomFirst.data());
        r->ready = frame;
        return;
    }
    // The buffer must be free: takeFrame has emptied it by now (at most one frame in flight).
    const int b = r->nextBuffer;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r->buffers[b]);
    glReadPixels(0, 0, r->width, r->height, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // Unbound at once: a pack buffer left bound would turn every other glReadPixels into a
    // write at an offset of it (the screenshot's, the tests').
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    r->inBuffer[b] = frame;
    r->nextBuffer = 1 - b;
}

long takeFrame(Readback *r, bool finishing) {
    if (!r->pipelined) {
        long frame = r->ready;
        if (frame >= 0) turnRows(r, r->bottomFirst.data());
        r->ready = -1;
        return frame;
    }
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
    const auto *pixels = static_cast<const unsigned char *>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(rowBytes(r) * size_t(r->height)), GL_MAP_READ_BIT));
    if (pixels) {
        turnRows(r, pixels);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    long frame = r->inBuffer[older];
    r->inBuffer[older] = -1;
    return pixels ? frame : readbackFailed;
}

void closeReadback(Readback *r) {
    if (r->pipelined) glDeleteBuffers(2, r->buffers);
    *r = Readback{};
}
