// The batching layer's insides, shared by its collector (glbatch.cpp), its backends (the
// desktop's glbatch_desktop.cpp over libGL's vertex arrays, the web's glbatch_webgl.cpp over
// WebGL 2) and their GL entry points (glbatch_gl.cpp, glbatch_webgl_gl.cpp). Nothing outside the
// layer includes this.
//
// The collector is the same on every platform: the model-view stack, the current attributes,
// the gathered vertices and the rules of what ends a batch. A backend hands the gathered
// vertices to its GL and carries the matrix modes the collector does not keep.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "platform/glbatch/glbatch.h"

namespace glbatch {

using Matrix = std::array<float, 16>;  // column-major, as GL keeps it

constexpr Matrix identityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Mesa's matrix stack depth; a push beyond it is refused (GL_STACK_OVERFLOW).
constexpr int stackDepth = 32;

// One gathered vertex: position in eye space, texture coordinate, colour (as given: GL clamps).
struct Vertex {
    float x, y, z, w;
    float s, t;
    float r, g, b, a;
};

struct Layer {
    // Model-view stack; depth counts the matrices on it (1 when nothing is pushed).
    std::array<Matrix, stackDepth> stack{identityMatrix};
    int depth = 1;
    GLenum mode = GL_MODELVIEW;      // the matrix mode the show set
    GLenum realMode = GL_MODELVIEW;  // the one GL has
    // Current attributes, as glColor/glTexCoord/glNormal left them.
    std::array<float, 4> colour{1, 1, 1, 1};
    std::array<float, 2> tex{0, 0};
    std::array<float, 3> norm{0, 0, 1};
    // Gathered vertices: complete primitives of pendingMode, then the open one from openStart.
    std::vector<Vertex> pending;
    GLenum pendingMode = GL_QUADS;
    bool inBegin = false;
    size_t openStart = 0;
    // What GL has, where known: the 2D texture bound, and the capabilities set through us.
    bool textureKnown = false;
    GLuint texture = 0;
    std::map<GLenum, bool> capabilities;
    BatchCounts counts;
};

// The one layer: there is one GL context.
Layer &layer();

// The model-view matrix in force: the top of the stack.
Matrix &top();

// m = m × b.
void multiplyInto(Matrix &m, const Matrix &b);

// glRotatef's matrix: angle degrees about the axis (x, y, z), normalised here. false for an
// axis too short to normalise, where GL leaves the matrix as it is.
bool rotation(float angle, float x, float y, float z, Matrix *r);

// Decides once whether calls are gathered, sets `batching` and returns it; the backend gets
// ready to draw (the desktop reads CORVALIS_GL_BATCH; the web always batches, having no
// fixed-function GL underneath). Each backend implements it.
bool readBatching();

// 1 while calls are gathered, 0 when they go through as they are, −1 until the first call
// reads whether to batch (readBatching; setBatchedDrawing changes it later). Read on every GL
// call.
extern signed char batching;
inline bool active() { return batching >= 0 ? batching != 0 : readBatching(); }

// Before a call that goes to GL as it is: draws what was gathered and returns true, or, between
// glBegin and glEnd, where a real GL refuses the call, counts it dropped and returns false.
bool beforeState();

// Draws the complete primitives gathered so far.
void flush();

void begin(GLenum mode);
void end();
void vertex(float x, float y, float z, float w);
void colour(float r, float g, float b, float a);
void texCoord(float s, float t);
void normal(float x, float y, float z);

// Matrix operations. matrixMode returns true when GL must hear of it; the others return
// true when they are not the layer's (a mode other than model-view) and must go to GL, in
// which case the call has already passed beforeState().
bool matrixMode(GLenum mode);
bool push();
bool pop();
bool loadIdentity();
bool translate(float x, float y, float z);
bool rotate(float angle, float x, float y, float z);
bool multiply(const double m[16]);

// A bind or enable that changes nothing is not passed on (and does not end the batch).
// true when it must go to GL (it has passed beforeState()).
bool bindTexture(GLenum target, GLuint name);
bool setCapability(GLenum cap, bool on);

// Counts a call dropped as a real GL would refuse it.
void dropped();

// --- What each backend implements, besides readBatching ---

// Hands GL the n complete primitives of that mode gathered at v, drawn with GL's state as the
// show set it and the current attributes afterwards as the show left them.
void drawGathered(GLenum mode, const Vertex *v, size_t n);

// Makes GL's matrix mode `mode` before a matrix call goes to it (never GL_MODELVIEW's contents:
// those stay with the collector).
void setGlMatrixMode(GLenum mode);

// --- The desktop's backend: the real GL is the next library's ---

// The real GL's function of that name: the next definition after the demo's own, in the
// order the dynamic linker searched (libGL's in the demo, the recording GL's in tests).
// Ends the program with one line on stderr when there is none.
void *nextSymbol(const char *name);

// The real function of that name, typed F (decltype of the entry point's address).
template <typename F>
F next(const char *name) {
    return reinterpret_cast<F>(nextSymbol(name));
}

}  // namespace glbatch
