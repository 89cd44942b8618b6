// The batching layer's web entry points: every GL function the show calls, under its standard
// name. The GL 1 calls WebGL lacks (glBegin … glEnd and the attributes, the matrix calls,
// glTexEnvi, glDrawBuffer) are carried out here; the others go to WebGL after what was
// gathered (under emscripten's second names, since the standard ones are these). A GL call of
// the show without an entry here would reach WebGL ahead of the primitives still gathered, or
// not exist at all: a test looks at the program's imports for any.
//
// All entry points live in this one file so that the linker takes all or none of them, and they
// are defined with C linkage, as GL's own: one whose declaration a header left out still
// takes the place of WebGL's.
#define GL_GLEXT_PROTOTYPES 1
#include <vector>

#include "platform/glbatch/glbatch_internal.h"
#include "platform/glbatch/glbatch_webgl.h"

using namespace glbatch;

namespace {
// A call that changes or reads GL's state: it goes to WebGL after what was gathered, or is
// dropped between glBegin and glEnd. active() makes the layer ready at the first call.
template <typename F, typename... A>
void stateCall(F real, A... args) {
    if (active() && beforeState()) real(args...);
}

// What GL_PACK_ALIGNMENT says, for the rows glReadPixels writes.
GLint packAlignment = 4;

void pixelStore(GLenum pname, GLint param) {
    if (pname == GL_PACK_ALIGNMENT) packAlignment = param;
    emscripten_glPixelStorei(pname, param);
}

// WebGL reads RGBA bytes only; GL_RGB rows are packed from them here.
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels) {
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0)
        return emscripten_glReadPixels(x, y, width, height, format, type, pixels);
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    GLint unpacked = 4;
    emscripten_glGetIntegerv(GL_PACK_ALIGNMENT, &unpacked);
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, unpacked);
    const size_t align = packAlignment > 0 ? size_t(packAlignment) : 1;
    const size_t rowBytes = (size_t(width) * 3 + align - 1) / align * align;
    auto *out = static_cast<unsigned char *>(pixels);
    for (GLsizei row = 0; row < height; ++row)
        for (GLsizei col = 0; col < width; ++col)
            for (int c = 0; c < 3; ++c)
                out[size_t(row) * rowBytes + size_t(col) * 3 + size_t(c)] =
                    rgba[(size_t(row) * size_t(width) + size_t(col)) * 4 + size_t(c)];
}

// GL 1's internal formats 1 … 4 name a count of components.
GLint sizedFormat(GLint internalFormat) {
    switch (internalFormat) {
        case 1: return GL_LUMINANCE;
        case 2: return GL_LUMINANCE_ALPHA;
        case 3: return GL_RGB;
        case 4: return GL_RGBA;
        default: return internalFormat;
    }
}

void texImage(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
              GLenum format, GLenum type, const GLvoid *pixels) {
    emscripten_glTexImage2D(target, level, sizedFormat(internalFormat), width, height, border, format, type, pixels);
}

// WebGL 2 selects draw buffers as a list.
void drawBuffer(GLenum mode) { emscripten_glDrawBuffers(1, &mode); }

// The show modulates the texture by the colour, the only mode the layer's shader knows.
void texEnv(GLenum target, GLenum pname, GLint param) {
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) return webglRaise(GL_INVALID_ENUM);
    if (param != GL_MODULATE) webglRaise(GL_INVALID_VALUE);
}

void bind(GLenum target, GLuint name) {
    emscripten_glBindTexture(target, name);
    if (target == GL_TEXTURE_2D) webglBoundTexture(name);
}

// glEnable and glDisable: GL_TEXTURE_2D is the shader's, every other capability WebGL's.
void capability(GLenum cap, bool on) {
    if (cap == GL_TEXTURE_2D) return webglTexturing(on);
    if (on)
        emscripten_glEnable(cap);
    else
        emscripten_glDisable(cap);
}

// The framebuffer bound for drawing (0: the canvas).
GLuint drawFramebuffer = 0;

void bindFramebuffer(GLenum target, GLuint name) {
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) drawFramebuffer = name;
    emscripten_glBindFramebuffer(target, name);
}

// Chromium clears a canvas it has shown before the next draw or clear into it, but not before a
// blit: the picture blitted into it would be cleared by the first draw after it (the overlay
// over a held frame). A clear ahead of the blit has it cleared first: of the depth buffer,
// which nothing drawn into the canvas uses (an empty clear would do, but Chromium warns of it
// on every frame).
void blitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                     GLbitfield mask, GLenum filter) {
    if (drawFramebuffer == 0) emscripten_glClear(GL_DEPTH_BUFFER_BIT);
    emscripten_glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

// A matrix operation of the projection or texture mode, on the backend's stack.
void otherMatrix(const Matrix &m) { webglMultiply(m); }
}  // namespace

extern "C" {

// --- Primitives and their attributes: gathered ---

void glBegin(GLenum mode) {
    if (active()) begin(mode);
}

void glEnd() {
    if (active()) end();
}

void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (active()) vertex(x, y, z, w);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    if (active()) colour(r, g, b, a);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    if (active()) texCoord(s, t);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    if (active()) normal(x, y, z);
}

// --- Matrices: model-view with the collector, the others with the backend ---

void glMatrixMode(GLenum mode) {
    if (active() && matrixMode(mode)) webglRaise(GL_INVALID_ENUM);
}

void glPushMatrix() {
    if (active() && push()) webglPush();
}

void glPopMatrix() {
    if (active() && pop()) webglPop();
}

void glLoadIdentity() {
    if (active() && loadIdentity()) webglLoadIdentity();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (active() && translate(x, y, z)) otherMatrix(Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    Matrix r;
    if (active() && rotate(angle, x, y, z) && rotation(angle, x, y, z, &r)) otherMatrix(r);
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    if (!active()) return;
    if (l == r || b == t || n == f) return webglRaise(GL_INVALID_VALUE);
    // glOrtho's matrix, column-major, as OpenGL defines it.
    const double m[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
                          -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    if (multiply(m)) {
        Matrix single;
        for (size_t i = 0; i < 16; ++i) single[i] = float(m[i]);
        otherMatrix(single);
    }
}

void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    if (!active()) return;
    if (n <= 0 || f <= 0 || l == r || b == t || n == f) return webglRaise(GL_INVALID_VALUE);
    const double m[16] = {2 * n / (r - l),   0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l), (t + b) / (t - b),
                          -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    if (multiply(m)) {
        Matrix single;
        for (size_t i = 0; i < 16; ++i) single[i] = float(m[i]);
        otherMatrix(single);
    }
}

// --- State that only ends the batch when it changes ---

void glBindTexture(GLenum target, GLuint name) {
    if (active() && bindTexture(target, name)) bind(target, name);
}

void glEnable(GLenum cap) {
    if (active() && setCapability(cap, true)) capability(cap, true);
}

void glDisable(GLenum cap) {
    if (active() && setCapability(cap, false)) capability(cap, false);
}

// --- Everything else: after what was gathered ---

void glClear(GLbitfield mask) { stateCall(emscripten_glClear, mask); }

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { stateCall(emscripten_glClearColor, r, g, b, a); }

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { stateCall(emscripten_glViewport, x, y, w, h); }

void glBlendFunc(GLenum src, GLenum dst) { stateCall(emscripten_glBlendFunc, src, dst); }

void glTexEnvi(GLenum target, GLenum pname, GLint param) { stateCall(texEnv, target, pname, param); }

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    stateCall(emscripten_glTexParameteri, target, pname, param);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid *pixels) {
    stateCall(texImage, target, level, internalFormat, width, height, border, format, type, pixels);
}

void glPixelStorei(GLenum pname, GLint param) { stateCall(pixelStore, pname, param); }

void glGenTextures(GLsizei n, GLuint *names) { stateCall(emscripten_glGenTextures, n, names); }

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels) {
    stateCall(readPixels, x, y, width, height, format, type, pixels);
}

void glDrawBuffer(GLenum mode) { stateCall(drawBuffer, mode); }

void glGenFramebuffers(GLsizei n, GLuint *names) { stateCall(emscripten_glGenFramebuffers, n, names); }

void glDeleteFramebuffers(GLsizei n, const GLuint *names) { stateCall(emscripten_glDeleteFramebuffers, n, names); }

void glBindFramebuffer(GLenum target, GLuint name) { stateCall(bindFramebuffer, target, name); }

// GL reports the errors of what was gathered only once it is drawn: that comes first. The
// layer's own errors come before WebGL's.
GLenum glGetError() {
    if (!active() || !beforeState()) return GL_NO_ERROR;  // what GL answers between glBegin and glEnd
    GLenum own = webglTakeError();
    return own != GL_NO_ERROR ? own : emscripten_glGetError();
}

GLenum glCheckFramebufferStatus(GLenum target) {
    if (!active() || !beforeState()) return 0;  // what GL answers between glBegin and glEnd
    return emscripten_glCheckFramebufferStatus(target);
}

void glGenRenderbuffers(GLsizei n, GLuint *names) { stateCall(emscripten_glGenRenderbuffers, n, names); }

void glDeleteRenderbuffers(GLsizei n, const GLuint *names) { stateCall(emscripten_glDeleteRenderbuffers, n, names); }

void glBindRenderbuffer(GLenum target, GLuint name) { stateCall(emscripten_glBindRenderbuffer, target, name); }

void glRenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    stateCall(emscripten_glRenderbufferStorage, target, format, width, height);
}

void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint name) {
    stateCall(emscripten_glFramebufferRenderbuffer, target, attachment, rbTarget, name);
}

void glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                       GLbitfield mask, GLenum filter) {
    stateCall(blitFramebuffer, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

void glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
    stateCall(emscripten_glRenderbufferStorageMultisample, target, samples, format, width, height);
}

void glGetIntegerv(GLenum pname, GLint *out) { stateCall(emscripten_glGetIntegerv, pname, out); }

// The frame is shown when the browser's frame callback returns: everything gathered must be
// in it by then (the web window's swap calls this).
void glFlush() { stateCall(emscripten_glFlush); }

}  // extern "C"
