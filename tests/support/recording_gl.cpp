// The recording GL and GLUT: definitions of the standard entry points that log and track.
// Before any GL header, so that glext.h declares the framebuffer-object entry points.
#define GL_GLEXT_PROTOTYPES 1
#include "recording_gl.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <sstream>

namespace recgl {
namespace {

// All recorded state lives in one Recorder: the call log, the tracked GL and GLUT state, textures
// by name, the quads gathered from drawing, and the two matrix stacks behind glPushMatrix and
// glPopMatrix.
struct Recorder {
    std::vector<Call> calls;
    State state;
    GlutState glut;
    std::map<GLuint, Texture> textures;
    std::vector<Quad> quads;
    std::vector<Vertex> pending;  // vertices of the quad being built
    // Log index of the first vertex of the pending quad. It becomes the quad's callIndex, which
    // quads(from) filters on.
    size_t pendingFirstCall = 0;
    std::vector<Matrix> modelviewStack, projectionStack;
    // RGB bytes given to setFramebuffer, bottom row first, and read back by glReadPixels.
    std::vector<unsigned char> framebuffer;
    // Client-side vertex arrays, as glVertexPointer and its siblings set them.
    struct Array {
        bool enabled = false;
        GLint size = 0;
        GLsizei stride = 0;
        const float *data = nullptr;
    } vertexArray, texCoordArray, colorArray;
    bool recording = true;  // off: state is tracked but nothing is logged or gathered
    bool logging = true;    // off: no call is logged, but quads are gathered as ever
};

// A function-local static, built on first use, so every entry point shares one recorder whatever
// the order of static initialisation.
Recorder &rec() {
    static Recorder r;
    return r;
}

// Arguments are widened to double. Nothing is stored while either recording or logging is off.
void log(const char *name, std::initializer_list<double> args = {}) {
    if (!rec().recording || !rec().logging) return;
    rec().calls.push_back(Call{name, std::vector<double>(args)});
}

// Matrices are column-major, with element (row, column) at column * 4 + row, and the result is a ·
// b. multiplyCurrent passes the current matrix as a, so a new transform reaches vertices before
// the earlier ones, as in GL.
Matrix multiply(const Matrix &a, const Matrix &b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    return r;
}

// Any mode other than GL_PROJECTION, GL_TEXTURE included, edits the model-view matrix.
Matrix &current() {
    State &s = rec().state;
    return s.matrixMode == GL_PROJECTION ? s.projection : s.modelview;
}

// Matrix operations inside glBegin/glEnd are errors in a real GL and change nothing.
bool refusedInBegin() {
    // Each refused call adds one to errors, so tests can see it in state().
    if (rec().state.inBegin) {
        rec().state.errors++;
        return true;
    }
    return false;
}

void multiplyCurrent(const Matrix &m) {
    Matrix &c = current();
    c = multiply(c, m);
}

}  // namespace

Matrix identity() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// The tolerance is absolute and applies to each element; one element off by more returns false.
bool nearlyEqual(const Matrix &a, const Matrix &b, float tolerance) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Clears everything gathered and tracked, but leaves the recording and logging switches as they
// are.
void reset() {
    Recorder &r = rec();
    r.calls.clear();
    r.state = State{};
    r.glut = GlutState{};
    r.textures.clear();
    r.quads.clear();
    r.pending.clear();
    r.modelviewStack.clear();
    r.projectionStack.clear();
    r.framebuffer.clear();
    r.vertexArray = r.texCoordArray = r.colorArray = Recorder::Array{};
}

// Drops only the log and the gathered quads. GL state, textures and matrix stacks stay, so drawing
// goes on from where it was.
void forgetCalls() {
    Recorder &r = rec();
    r.calls.clear();
    r.quads.clear();
}

const std::vector<Call> &calls() { return rec().calls; }
const State &state() { return rec().state; }
GlutState &glut() { return rec().glut; }
const std::map<GLuint, Texture> &textures() { return rec().textures; }

size_t count(const std::string &name, size_t from) {
    size_t n = 0;
    const auto &c = rec().calls;
    for (size_t i = from; i < c.size(); ++i)
        if (c[i].name == name) ++n;
    return n;
}

// Returns -1 when no call of that name is logged at or after from.
long find(const std::string &name, size_t from) {
    const auto &c = rec().calls;
    for (size_t i = from; i < c.size(); ++i)
        if (c[i].name == name) return static_cast<long>(i);
    return -1;
}

std::vector<std::string> names(size_t from) {
    std::vector<std::string> out;
    const auto &c = rec().calls;
    for (size_t i = from; i < c.size(); ++i) out.push_back(c[i].name);
    return out;
}

// A quad counts from from onward when the log index it was started at is at least from.
std::vector<Quad> quads(size_t from) {
    std::vector<Quad> out;
    for (const Quad &q : rec().quads)
        if (q.callIndex >= from) out.push_back(q);
    return out;
}

// Prints at most max lines, each as index: name(args).
std::string dump(size_t from, size_t max) {
    std::ostringstream out;
    const auto &c = rec().calls;
    for (size_t i = from; i < c.size() && i < from + max; ++i) {
        out << i << ": " << c[i].name << "(";
        for (size_t a = 0; a < c[i].args.size(); ++a) out << (a ? ", " : "") << c[i].args[a];
        out << ")\n";
    }
    return out.str();
}

// With recording off, glTranslatef and glRotatef leave the matrix as it is, and no vertex or quad
// is gathered. glFrustum, glOrtho, enables and the other state still change.
void setRecording(bool on) { rec().recording = on; }

void setCallLog(bool on) { rec().logging = on; }

void setFramebuffer(const std::vector<unsigned char> &rgbBottomFirst) { rec().framebuffer = rgbBottomFirst; }

// When off, glGenFramebuffers hands out 0 for every name.
void setFramebufferObjects(bool available) { rec().state.framebufferObjects = available; }

}  // namespace recgl

using recgl::log;
using recgl::rec;

// ---- OpenGL -------------------------------------------------------------------------------

namespace {
// Only these four capabilities are tracked. Any other is ignored here and reads as GL_FALSE from
// glIsEnabled.
void setEnable(GLenum cap, bool on) {
    auto &s = rec().state;
    if (cap == GL_BLEND) s.blend = on;
    if (cap == GL_TEXTURE_2D) s.texture2d = on;
    if (cap == GL_DEPTH_TEST) s.depthTest = on;
    if (cap == GL_RASTERIZER_DISCARD) s.rasterizerDiscard = on;
}
}  // namespace

// The call is logged even when it is refused inside glBegin.
void glEnable(GLenum cap) {
    log("glEnable", {double(cap)});
    if (!recgl::refusedInBegin()) setEnable(cap, true);
}

void glDisable(GLenum cap) {
    log("glDisable", {double(cap)});
    if (!recgl::refusedInBegin()) setEnable(cap, false);
}

GLboolean glIsEnabled(GLenum cap) {
    auto &s = rec().state;
    if (cap == GL_BLEND) return s.blend;
    if (cap == GL_TEXTURE_2D) return s.texture2d;
    if (cap == GL_DEPTH_TEST) return s.depthTest;
    if (cap == GL_RASTERIZER_DISCARD) return s.rasterizerDiscard;
    return GL_FALSE;
}

void glBlendFunc(GLenum src, GLenum dst) {
    log("glBlendFunc", {double(src), double(dst)});
    rec().state.blendSrc = src;
    rec().state.blendDst = dst;
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
    log("glTexEnvi", {double(target), double(pname), double(param)});
    if (pname == GL_TEXTURE_ENV_MODE) rec().state.texEnvMode = param;
}

void glPixelStorei(GLenum pname, GLint param) {
    log("glPixelStorei", {double(pname), double(param)});
    if (pname == GL_UNPACK_ALIGNMENT) rec().state.unpackAlignment = param;
    if (pname == GL_PACK_ALIGNMENT) rec().state.packAlignment = param;
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    log("glClearColor", {r, g, b, a});
    rec().state.clearColor = {r, g, b, a};
}

// Only logged; the stored framebuffer is not touched.
void glClear(GLbitfield mask) { log("glClear", {double(mask)}); }

void glDrawBuffer(GLenum mode) {
    log("glDrawBuffer", {double(mode)});
    rec().state.drawBuffer = mode;
}

void glReadBuffer(GLenum mode) { log("glReadBuffer", {double(mode)}); }

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { log("glViewport", {double(x), double(y), double(w), double(h)}); }

void glFlush() { log("glFlush"); }
void glFinish() { log("glFinish"); }
// Always returns GL_NO_ERROR; misuse is counted in state().errors instead.
GLenum glGetError() { return GL_NO_ERROR; }

void glMatrixMode(GLenum mode) {
    log("glMatrixMode", {double(mode)});
    if (!recgl::refusedInBegin()) rec().state.matrixMode = mode;
}

void glLoadIdentity() {
    log("glLoadIdentity");
    if (!recgl::refusedInBegin()) recgl::current() = recgl::identity();
}

// The depth counters move with the stacks, so a frame that pushes and pops in balance leaves them
// where they started.
void glPushMatrix() {
    log("glPushMatrix");
    if (recgl::refusedInBegin()) return;
    auto &s = rec().state;
    if (s.matrixMode == GL_PROJECTION) {
        rec().projectionStack.push_back(s.projection);
        s.projectionDepth++;
    } else {
        rec().modelviewStack.push_back(s.modelview);
        s.modelviewDepth++;
    }
}

void glPopMatrix() {
    log("glPopMatrix");
    if (recgl::refusedInBegin()) return;
    auto &s = rec().state;
    auto &stack = s.matrixMode == GL_PROJECTION ? rec().projectionStack : rec().modelviewStack;
    if (stack.empty()) {
        s.errors++;  // stack underflow
        return;
    }
    recgl::current() = stack.back();
    stack.pop_back();
    (s.matrixMode == GL_PROJECTION ? s.projectionDepth : s.modelviewDepth)--;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    log("glTranslatef", {x, y, z});
    if (recgl::refusedInBegin()) return;
    if (!rec().recording) return;
    // The translation goes in elements 12 to 14, the fourth column.
    recgl::Matrix m = recgl::identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    recgl::multiplyCurrent(m);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    log("glRotatef", {angle, x, y, z});
    if (recgl::refusedInBegin()) return;
    if (!rec().recording) return;  // matrices are only followed while recording
    float len = std::sqrt(x * x + y * y + z * z);
    // A zero-length axis leaves the matrix unchanged.
    if (len == 0) return;
    x /= len;
    y /= len;
    z /= len;
    // This is rotation about the normalised axis. For 90° about z, c = 0 and s = 1, so m[1] = 1
    // and m[4] = -1, which takes the x axis to the y axis.
    float a = angle * 3.14159265358979f / 180.0f, c = std::cos(a), s = std::sin(a), t = 1 - c;
    recgl::Matrix m = recgl::identity();
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    recgl::multiplyCurrent(m);
}

// Not gated on recording, so the projection is followed even while recording is off. With l = -1,
// r = 1 and n = 1.414, m[0] = 2n / 2 = 1.414.
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    log("glFrustum", {l, r, b, t, n, f});
    if (recgl::refusedInBegin()) return;
    recgl::Matrix m{};
    m[0] = float(2 * n / (r - l));
    m[5] = float(2 * n / (t - b));
    m[8] = float((r + l) / (r - l));
    m[9] = float((t + b) / (t - b));
    m[10] = float(-(f + n) / (f - n));
    m[11] = -1;
    m[14] = float(-2 * f * n / (f - n));
    recgl::multiplyCurrent(m);
}

// Same layout as glOrtho: 2 divided by each extent on the diagonal, and the centring offsets in
// elements 12 to 14.
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    log("glOrtho", {l, r, b, t, n, f});
    if (recgl::refusedInBegin()) return;
    recgl::Matrix m = recgl::identity();
    m[0] = float(2 / (r - l));
    m[5] = float(2 / (t - b));
    m[10] = float(-2 / (f - n));
    m[12] = float(-(r + l) / (r - l));
    m[13] = float(-(t + b) / (t - b));
    m[14] = float(-(f + n) / (f - n));
    recgl::multiplyCurrent(m);
}

// Any mode other than GL_QUADS, or a nested glBegin, counts an error. Begin state is still entered
// and pending vertices are dropped.
void glBegin(GLenum mode) {
    log("glBegin", {double(mode)});
    auto &s = rec().state;
    if (s.inBegin || mode != GL_QUADS) s.errors++;
    s.inBegin = true;
    rec().pending.clear();
}

void glEnd() {
    log("glEnd");
    auto &s = rec().state;
    if (!s.inBegin || !rec().pending.empty()) s.errors++;  // unbalanced, or a partial quad
    s.inBegin = false;
    rec().pending.clear();
}

// These set the current attributes. Each vertex takes the texture coordinate current when it
// arrives, while a quad takes the colour and normal current at its fourth vertex.
void glTexCoord2f(GLfloat s, GLfloat t) {
    log("glTexCoord2f", {s, t});
    rec().state.texCoord = {s, t};
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    log("glColor4f", {r, g, b, a});
    rec().state.color = {r, g, b, a};
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    log("glNormal3f", {x, y, z});
    rec().state.normal = {x, y, z};
}

// Each vertex keeps its texture coordinate, its object coordinates and its eye-space x, y, z from
// the model-view matrix; the projection is not applied. Every fourth vertex closes a quad, which
// also takes the bound texture, colour, normal and blend state of that moment.
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    log("glVertex4f", {x, y, z, w});
    // Checked before inBegin, so with recording off a vertex outside glBegin counts no error.
    if (!rec().recording) return;
    auto &r = rec();
    auto &s = r.state;
    if (!s.inBegin) {
        s.errors++;
        return;
    }
    const recgl::Matrix &m = s.modelview;
    recgl::Vertex v{s.texCoord[0], s.texCoord[1], x, y, z, w,
                    m[0] * x + m[4] * y + m[8] * z + m[12] * w,
                    m[1] * x + m[5] * y + m[9] * z + m[13] * w,
                    m[2] * x + m[6] * y + m[10] * z + m[14] * w};
    // The vertex was just logged, so its log index is calls.size() - 1.
    if (r.pending.empty()) r.pendingFirstCall = r.calls.size() - 1;
    r.pending.push_back(v);
    if (r.pending.size() == 4) {
        recgl::Quad q{s.boundTexture, s.color, s.normal, {r.pending[0], r.pending[1], r.pending[2], r.pending[3]},
                      s.blend, r.pendingFirstCall};
        // Quads under rasterizer discard are built but not kept.
        if (!s.rasterizerDiscard) r.quads.push_back(q);
        r.pending.clear();
    }
}

// Names come in sequence from nextTextureName, each with an empty texture entry.
void glGenTextures(GLsizei n, GLuint *names) {
    log("glGenTextures", {double(n)});
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = rec().state.nextTextureName++;
        rec().textures[names[i]];
    }
}

void glBindTexture(GLenum target, GLuint name) {
    log("glBindTexture", {double(target), double(name)});
    if (recgl::refusedInBegin()) return;
    rec().state.boundTexture = name;
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid *pixels) {
    log("glTexImage2D", {double(target), double(level), double(internalFormat), double(width), double(height),
                         double(border), double(format), double(type)});
    // Writes to the texture under the current binding, creating an entry if that name was never
    // generated. width × height × 4 bytes are copied whatever format and type say.
    auto &t = rec().textures[rec().state.boundTexture];
    t.width = width;
    t.height = height;
    t.internalFormat = internalFormat;
    const auto *p = static_cast<const unsigned char *>(pixels);
    t.pixels.assign(p, p + size_t(width) * size_t(height) * 4);
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    log("glTexParameteri", {double(target), double(pname), double(param)});
    // Only the minifying filter is kept.
    if (pname == GL_TEXTURE_MIN_FILTER) rec().textures[rec().state.boundTexture].minFilter = param;
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels) {
    log("glReadPixels", {double(x), double(y), double(width), double(height), double(format), double(type)});
    // Without RGBA, n is 3 bytes per pixel. x, y and the pack alignment are not applied, so pixel
    // 0 is always the start of the stored framebuffer.
    size_t n = size_t(width) * size_t(height) * 3;
    auto &fb = rec().framebuffer;
    // The framebuffer holds RGB; RGBA reads get it with an opaque alpha.
    if (format == GL_RGBA) {
        auto *out = static_cast<unsigned char *>(pixels);
        // Pixels past the stored data read as black. A 2 × 1 read from 3 stored bytes gives pixel
        // 0 those bytes and pixel 1 zeros, both with alpha 255.
        for (size_t p = 0; p < size_t(width) * size_t(height); ++p) {
            for (int c = 0; c < 3; ++c) out[p * 4 + c] = p * 3 + c < fb.size() ? fb[p * 3 + c] : 0;
            out[p * 4 + 3] = 255;
        }
        return;
    }
    // Zero-filled first, so a short framebuffer leaves the rest black.
    std::memset(pixels, 0, n);
    if (!fb.empty()) std::memcpy(pixels, fb.data(), n < fb.size() ? n : fb.size());
}

// Framebuffer objects: names are handed out and bindings tracked; nothing is stored.
void glGenFramebuffers(GLsizei n, GLuint *names) {
    log("glGenFramebuffers", {double(n)});
    auto &s = rec().state;
    for (GLsizei i = 0; i < n; ++i) names[i] = s.framebufferObjects ? s.nextFramebufferName++ : 0;
}

void glDeleteFramebuffers(GLsizei n, const GLuint *) { log("glDeleteFramebuffers", {double(n)}); }

void glBindFramebuffer(GLenum target, GLuint name) {
    log("glBindFramebuffer", {double(target), double(name)});
    auto &s = rec().state;
    // GL_FRAMEBUFFER sets both the draw and the read binding.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) s.drawFramebuffer = name;
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) s.readFramebuffer = name;
}

GLenum glCheckFramebufferStatus(GLenum target) {
    log("glCheckFramebufferStatus", {double(target)});
    // Always reports complete, so code that checks the status goes on.
    return GL_FRAMEBUFFER_COMPLETE;
}

void glGenRenderbuffers(GLsizei n, GLuint *names) {
    log("glGenRenderbuffers", {double(n)});
    // Renderbuffer names are counted, but nothing is stored for them.
    for (GLsizei i = 0; i < n; ++i) names[i] = rec().state.nextRenderbufferName++;
}

void glDeleteRenderbuffers(GLsizei n, const GLuint *) { log("glDeleteRenderbuffers", {double(n)}); }

void glBindRenderbuffer(GLenum target, GLuint name) { log("glBindRenderbuffer", {double(target), double(name)}); }

void glRenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    log("glRenderbufferStorage", {double(target), double(format), double(width), double(height)});
}

void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint name) {
    log("glFramebufferRenderbuffer", {double(target), double(attachment), double(rbTarget), double(name)});
}

void glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                       GLbitfield mask, GLenum filter) {
    log("glBlitFramebuffer", {double(sx0), double(sy0), double(sx1), double(sy1), double(dx0), double(dy0),
                              double(dx1), double(dy1), double(mask), double(filter)});
}

void glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
    log("glRenderbufferStorageMultisample", {double(target), double(samples), double(format), double(width), double(height)});
}

// ---- Vertex arrays (float data only, as the demo's batching layer hands them over) ---------

namespace {
// Only the vertex, texture-coordinate and colour arrays are followed. For any other array, enable
// and disable are logged and ignored.
recgl::Recorder::Array *arrayFor(GLenum which) {
    switch (which) {
        case GL_VERTEX_ARRAY: return &rec().vertexArray;
        case GL_TEXTURE_COORD_ARRAY: return &rec().texCoordArray;
        case GL_COLOR_ARRAY: return &rec().colorArray;
        default: return nullptr;
    }
}

void setArray(recgl::Recorder::Array &a, GLint size, GLenum type, GLsizei stride, const GLvoid *data) {
    // Non-float data is counted as an error, but the pointer is still kept and read as floats.
    if (type != GL_FLOAT) rec().state.errors++;
    a.size = size;
    // A stride of 0 means tightly packed, so a 3-component array gets 12 bytes.
    a.stride = stride ? stride : GLsizei(size * sizeof(float));
    a.data = static_cast<const float *>(data);
}

// Element i of an array: its components, or nullptr when the array is off.
const float *element(const recgl::Recorder::Array &a, GLint i) {
    if (!a.enabled || !a.data) return nullptr;
    // Byte offset i × stride from the start of the data.
    return reinterpret_cast<const float *>(reinterpret_cast<const char *>(a.data) + size_t(i) * size_t(a.stride));
}
}  // namespace

void glEnableClientState(GLenum which) {
    log("glEnableClientState", {double(which)});
    if (auto *a = arrayFor(which)) a->enabled = true;
}

void glDisableClientState(GLenum which) {
    log("glDisableClientState", {double(which)});
    if (auto *a = arrayFor(which)) a->enabled = false;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *data) {
    log("glVertexPointer", {double(size), double(type), double(stride)});
    setArray(rec().vertexArray, size, type, stride, data);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *data) {
    log("glTexCoordPointer", {double(size), double(type), double(stride)});
    setArray(rec().texCoordArray, size, type, stride, data);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *data) {
    log("glColorPointer", {double(size), double(type), double(stride)});
    setArray(rec().colorArray, size, type, stride, data);
}

// Quads drawn from the arrays are gathered like those of glBegin: each vertex through the
// model-view matrix, the colour that of its fourth vertex, texture coordinates (s, t).
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    log("glDrawArrays", {double(mode), double(first), double(count)});
    auto &r = rec();
    auto &s = r.state;
    // Inside glBegin, with the vertex array off, or with a negative count, nothing is drawn and an
    // error is counted.
    if (s.inBegin || !r.vertexArray.enabled || count < 0) {
        s.errors++;
        return;
    }
    // Other modes, and any draw while recording is off, gather nothing.
    if (mode != GL_QUADS || !r.recording) return;
    if (count % 4 != 0) s.errors++;  // a partial quad, which GL would drop
    const recgl::Matrix &m = s.modelview;
    // Only whole quads are taken: count 10 from first 0 gives quads at 0 and 4 and drops the last
    // 2 vertices.
    for (GLint q = first; q + 4 <= first + count; q += 4) {
        // All quads of one call share this call's log index.
        recgl::Quad quad{s.boundTexture, s.color, s.normal, {}, s.blend, r.calls.size() - 1};
        for (int k = 0; k < 4; ++k) {
            const float *p = element(r.vertexArray, q + k), *t = element(r.texCoordArray, q + k),
                        *c = element(r.colorArray, q + k);
            // A 2-component array gets z 0, and any array with fewer than 4 components gets w 1,
            // as GL fills them.
            float x = p[0], y = p[1], z = r.vertexArray.size > 2 ? p[2] : 0, w = r.vertexArray.size > 3 ? p[3] : 1;
            // Without a texture-coordinate array, each vertex takes the current coordinate.
            quad.v[size_t(k)] = recgl::Vertex{t ? t[0] : s.texCoord[0], t ? t[1] : s.texCoord[1], x, y, z, w,
                                              m[0] * x + m[4] * y + m[8] * z + m[12] * w,
                                              m[1] * x + m[5] * y + m[9] * z + m[13] * w,
                                              m[2] * x + m[6] * y + m[10] * z + m[14] * w};
            // A colour array overrides the current colour vertex by vertex, so the fourth vertex's
            // colour is kept. With 3 components, alpha is 1.
            if (c) quad.color = {c[0], c[1], c[2], r.colorArray.size > 3 ? c[3] : 1.0f};
        }
        if (!s.rasterizerDiscard) r.quads.push_back(quad);
    }
}

void glLoadMatrixf(const GLfloat *m) {
    log("glLoadMatrixf");
    if (recgl::refusedInBegin()) return;
    // Sixteen floats in column-major order replace the current matrix.
    std::copy(m, m + 16, recgl::current().begin());
}

// Any other name leaves out untouched.
void glGetFloatv(GLenum pname, GLfloat *out) {
    log("glGetFloatv", {double(pname)});
    const auto &s = rec().state;
    if (pname == GL_MODELVIEW_MATRIX) std::copy(s.modelview.begin(), s.modelview.end(), out);
    if (pname == GL_PROJECTION_MATRIX) std::copy(s.projection.begin(), s.projection.end(), out);
}

// Only the names below write to out; any other leaves it untouched.
void glGetIntegerv(GLenum pname, GLint *out) {
    log("glGetIntegerv", {double(pname)});
    if (pname == GL_MATRIX_MODE) *out = GLint(rec().state.matrixMode);
    // Limits as Mesa's llvmpipe gives them.
    if (pname == GL_MAX_RENDERBUFFER_SIZE) *out = 16384;
    if (pname == GL_MAX_VIEWPORT_DIMS) out[0] = out[1] = 16384;
    if (pname == GL_MAX_SAMPLES) *out = 8;
}

// ---- GLX: no X display here, so no current context and no extensions -----------------------

Display *glXGetCurrentDisplay() { return nullptr; }
GLXDrawable glXGetCurrentDrawable() { return 0; }
const char *glXQueryExtensionsString(Display *, int) { return ""; }
void (*glXGetProcAddressARB(const GLubyte *))() { return nullptr; }

// ---- GLUT ---------------------------------------------------------------------------------

void glutInit(int *, char **) { log("glutInit"); }
void glutInitDisplayMode(unsigned int mode) {
    log("glutInitDisplayMode", {double(mode)});
    rec().glut.displayMode = mode;
}
void glutInitWindowSize(int w, int h) {
    log("glutInitWindowSize", {double(w), double(h)});
    rec().glut.windowWidth = w;
    rec().glut.windowHeight = h;
}
void glutInitWindowPosition(int x, int y) { log("glutInitWindowPosition", {double(x), double(y)}); }
// Returns the value placed in glut().createWindowResult.
int glutCreateWindow(const char *title) {
    log("glutCreateWindow");
    rec().glut.title = title ? title : "";
    return rec().glut.createWindowResult;
}
void glutDisplayFunc(void (*f)()) {
    log("glutDisplayFunc");
    rec().glut.display = f;
}
void glutIdleFunc(void (*f)()) {
    log("glutIdleFunc");
    rec().glut.idle = f;
}
void glutKeyboardFunc(void (*f)(unsigned char, int, int)) {
    log("glutKeyboardFunc");
    rec().glut.keyboard = f;
}
void glutSpecialFunc(void (*f)(int, int, int)) {
    log("glutSpecialFunc");
    rec().glut.special = f;
}
void glutCloseFunc(void (*f)()) {
    log("glutCloseFunc");
    rec().glut.close = f;
}
// Only the last timer's callback and delay are kept, and the callback is never called here.
void glutTimerFunc(unsigned int ms, void (*f)(int), int value) {
    log("glutTimerFunc", {double(ms), double(value)});
    rec().glut.timer = f;
    rec().glut.timerMs = ms;
}
void glutReshapeFunc(void (*)(int, int)) { log("glutReshapeFunc"); }
// Returns at once and only counts the call.
void glutMainLoop() {
    log("glutMainLoop");
    rec().glut.mainLoops++;
}
void glutMainLoopEvent() { log("glutMainLoopEvent"); }
void glutLeaveMainLoop() { log("glutLeaveMainLoop"); }
// Only counted; no display callback is run.
void glutPostRedisplay() {
    log("glutPostRedisplay");
    rec().glut.redisplays++;
}
void glutSwapBuffers() {
    log("glutSwapBuffers");
    rec().glut.swaps++;
}
void glutFullScreen() {
    log("glutFullScreen");
    rec().glut.fullScreen = true;
}
void glutLeaveFullScreen() {
    log("glutLeaveFullScreen");
    rec().glut.fullScreen = false;
}
void glutHideWindow() { log("glutHideWindow"); }
void glutReshapeWindow(int w, int h) { log("glutReshapeWindow", {double(w), double(h)}); }
void glutSetOption(GLenum what, int value) { log("glutSetOption", {double(what), double(value)}); }
// Only the window size is answered; any other query gives 0.
int glutGet(GLenum what) {
    if (what == GLUT_WINDOW_WIDTH) return rec().glut.windowWidth;
    if (what == GLUT_WINDOW_HEIGHT) return rec().glut.windowHeight;
    return 0;
}
void glutInitErrorFunc(void (*)(const char *, va_list)) { log("glutInitErrorFunc"); }
void glutInitWarningFunc(void (*)(const char *, va_list)) { log("glutInitWarningFunc"); }
