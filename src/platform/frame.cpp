// The offscreen frame and its presentation in a window of any size, and the debug check for
// GL errors after each presented frame. Framebuffer objects are core GL 3.0 (Mesa gives 4.5
// compatibility): prototypes come from glext.h.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/frame.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window.h"

namespace {
// A framebuffer with its colour and (when drawn into) depth renderbuffers.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

Target drawn;     // where the show draws
Target resolved;  // a multisampled frame's single-sampled copy, for reading and presenting
Target exact;     // the 640×480 frame of screenshots when the frame is not plain
int wantedWidth = frameWidth, wantedHeight = frameHeight, wantedSamples = 1;
int samples = 1;  // what the open frame has
bool followWindow = false;
long generation = 0;  // frames made so far
bool toWindow = true;
bool vsyncWanted = true;
bool vsyncOn = false;
int windowWidth = frameWidth, windowHeight = frameHeight;
void (*windowOverlay)(int, int) = nullptr;

// Reshape callback: remembers the size; the show's viewport stays on the frame (freeglut's
// default reshape would stretch it to the window).
void onReshape(int width, int height) { setWindowSize(width, height); }

void storage(GLuint buffer, GLenum format, int width, int height, int count) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (count > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

void dropTarget(Target *t) {
    if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
    if (t->colour) glDeleteRenderbuffers(1, &t->colour);
    if (t->depth) glDeleteRenderbuffers(1, &t->depth);
    *t = Target{};
}

// A complete framebuffer of that size, left bound; false (nothing kept) when the GL has no
// framebuffer objects or refuses the size or the samples.
bool makeTarget(Target *t, int width, int height, int count, bool withDepth) {
    glGenFramebuffers(1, &t->fbo);
    if (t->fbo == 0) return false;  // no framebuffer objects in this GL
    glGenRenderbuffers(1, &t->colour);
    if (withDepth) glGenRenderbuffers(1, &t->depth);
    storage(t->colour, GL_RGBA8, width, height, count);
    if (withDepth) storage(t->depth, GL_DEPTH_COMPONENT24, width, height, count);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour);
    if (withDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        dropTarget(t);
        return false;
    }
    t->width = width;
    t->height = height;
    return true;
}

// The frame itself, and its resolved copy when multisampled.
bool makeFrame(int width, int height, int count) {
    if (!makeTarget(&drawn, width, height, count, true)) return false;
    if (count > 1 && !makeTarget(&resolved, width, height, 1, false)) {
        dropTarget(&drawn);
        return false;
    }
    samples = count;
    generation++;
    return true;
}

// The framebuffer that holds the frame's last drawing in single samples.
GLuint readable() { return samples > 1 ? resolved.fbo : drawn.fbo; }

// A frame following the window takes the size of the window's picture; what it held is
// scaled into the new one, so that a held frame (pause) still shows until the next drawing.
void followWindowSize() {
    Letterbox box = letterboxFor(windowWidth, windowHeight);
    if (box.width == drawn.width && box.height == drawn.height) return;
    const int side = largestFrameSide();
    int width = std::min(box.width, side), height = std::min(box.height, side);
    if (width == drawn.width && height == drawn.height) return;
    Target old = drawn;
    drawn = Target{};
    if (!makeTarget(&drawn, width, height, 1, true)) {
        drawn = old;  // keep drawing at the old size
        return;
    }
    Letterbox from = letterboxFor(old.width, old.height), to = framePicture();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, old.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawn.fbo);
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                      to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    dropTarget(&old);
    generation++;
}

// The debug switch CORVALIS_GL_CHECK, read once.
bool glCheckWanted() {
    static const bool wanted = [] {
        const char *v = std::getenv("CORVALIS_GL_CHECK");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return wanted;
}

// Reports every GL error raised since the last frame (GL keeps one flag per kind of error).
void reportGlErrors() {
    static long frames = 0;
    ++frames;
    for (int kinds = 0; kinds < 8; ++kinds) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        std::fprintf(stderr, "GL error 0x%04x after frame %ld\n", unsigned(error), frames);
    }
}
}  // namespace

Letterbox letterboxFor(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // Fit by whichever side is tighter, in integers: w/640 against h/480.
    Letterbox box{};
    if (long(w) * frameHeight <= long(h) * frameWidth) {
        box.width = w;
        box.height = int((long(w) * frameHeight + frameWidth / 2) / frameWidth);
    } else {
        box.height = h;
        box.width = int((long(h) * frameWidth + frameHeight / 2) / frameHeight);
    }
    if (box.width < 1) box.width = 1;
    if (box.height < 1) box.height = 1;
    box.x = (w - box.width) / 2;
    box.y = (h - box.height) / 2;
    return box;
}

void setFrameSize(int width, int height) {
    wantedWidth = width;
    wantedHeight = height;
}

void setFrameSamples(int count) { wantedSamples = std::max(1, count); }

void setFrameFollowsWindow(bool on) { followWindow = on; }

int frameDrawWidth() { return drawn.fbo ? drawn.width : wantedWidth; }
int frameDrawHeight() { return drawn.fbo ? drawn.height : wantedHeight; }
int frameSamples() { return drawn.fbo ? samples : wantedSamples; }

Letterbox framePicture() { return letterboxFor(frameDrawWidth(), frameDrawHeight()); }

bool frameIsPlain() { return frameDrawWidth() == frameWidth && frameDrawHeight() == frameHeight && frameSamples() == 1; }

long frameGeneration() { return generation; }

int largestFrameSide() {
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({renderbuffer, viewport[0], viewport[1]});
}

int mostFrameSamples() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return std::max(1, int(most));
}

bool openFrame() {
    if (!makeFrame(wantedWidth, wantedHeight, wantedSamples)) return false;
    bindFrame();
    onWindowResize(onReshape);
    return true;
}

unsigned frameDrawBuffer(unsigned windowBuffer) {
    return drawn.fbo && windowBuffer == GL_BACK ? GL_COLOR_ATTACHMENT0 : windowBuffer;
}

void bindFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawn.fbo);
    Letterbox picture = framePicture();
    glViewport(picture.x, picture.y, picture.width, picture.height);
}

void resolveFrame() {
    if (samples <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
    glBlitFramebuffer(0, 0, drawn.width, drawn.height, 0, 0, drawn.width, drawn.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawn.fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.fbo);
}

bool bindExactFrame() {
    if (!drawn.fbo) return false;
    if (!exact.fbo && !makeTarget(&exact, frameWidth, frameHeight, 1, true)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, exact.fbo);
    glViewport(0, 0, frameWidth, frameHeight);
    return true;
}

void setVsyncWanted(bool on) { vsyncWanted = on; }

void openPresentation() {
    openFrame();
    // Capture never waits for the screen; a window without vsync keeps the show's own pacing.
    const bool wanted = vsyncWanted && toWindow;
    vsyncOn = setSwapInterval(wanted ? 1 : 0) && wanted;
}

bool vsyncActive() { return vsyncOn; }

bool frameIsOffscreen() { return drawn.fbo != 0; }

void presentFrame() {
    if (!toWindow) return;
    if (!drawn.fbo) {
        swapWindow();
        if (glCheckWanted()) reportGlErrors();
        return;
    }
    if (samples > 1) resolveFrame();
    Letterbox box = letterboxFor(windowWidth, windowHeight), picture = framePicture();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readable());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // The bars; the show's clear colour is always black. A frame that fills the window has none,
    // and on a software rasteriser a needless clear of the window costs a good part of a frame.
    if (box.width != windowWidth || box.height != windowHeight) glClear(GL_COLOR_BUFFER_BIT);
    // 1:1 copies stay exact; scaled ones are smoothed.
    bool exactCopy = box.width == picture.width && box.height == picture.height;
    glBlitFramebuffer(picture.x, picture.y, picture.x + picture.width, picture.y + picture.height, box.x, box.y,
                      box.x + box.width, box.y + box.height, GL_COLOR_BUFFER_BIT, exactCopy ? GL_NEAREST : GL_LINEAR);
    if (windowOverlay) windowOverlay(windowWidth, windowHeight);
    swapWindow();
    if (followWindow) followWindowSize();
    bindFrame();
    if (glCheckWanted()) reportGlErrors();
}

void setPresentToWindow(bool on) { toWindow = on; }

void setWindowOverlay(void (*draw)(int, int)) { windowOverlay = draw; }

void setWindowSize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
}
