// The batching layer's desktop backend: the real libGL found behind the demo's own entry points
// (dlsym(RTLD_NEXT)), the gathered vertices drawn with its fixed-function vertex arrays, and the
// hand-over of the model-view matrix when batching is switched on or off.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/glbatch/glbatch.h"
#include "platform/glbatch/glbatch_internal.h"

namespace glbatch {
namespace {

// The real functions the draw needs.
struct RealGl {
    decltype(&glEnableClientState) enableClientState;
    decltype(&glDisableClientState) disableClientState;
    decltype(&glVertexPointer) vertexPointer;
    decltype(&glTexCoordPointer) texCoordPointer;
    decltype(&glColorPointer) colorPointer;
    decltype(&glDrawArrays) drawArrays;
    decltype(&glColor4f) color4f;
    decltype(&glTexCoord2f) texCoord2f;
    decltype(&glNormal3f) normal3f;
    decltype(&glMatrixMode) matrixMode;
    decltype(&glLoadIdentity) loadIdentity;
    decltype(&glLoadMatrixf) loadMatrixf;
    decltype(&glGetFloatv) getFloatv;
    decltype(&glGetIntegerv) getIntegerv;
};

const RealGl &real() {
    static const RealGl gl{next<decltype(&glEnableClientState)>("glEnableClientState"),
                           next<decltype(&glDisableClientState)>("glDisableClientState"),
                           next<decltype(&glVertexPointer)>("glVertexPointer"),
                           next<decltype(&glTexCoordPointer)>("glTexCoordPointer"),
                           next<decltype(&glColorPointer)>("glColorPointer"),
                           next<decltype(&glDrawArrays)>("glDrawArrays"),
                           next<decltype(&glColor4f)>("glColor4f"),
                           next<decltype(&glTexCoord2f)>("glTexCoord2f"),
                           next<decltype(&glNormal3f)>("glNormal3f"),
                           next<decltype(&glMatrixMode)>("glMatrixMode"),
                           next<decltype(&glLoadIdentity)>("glLoadIdentity"),
                           next<decltype(&glLoadMatrixf)>("glLoadMatrixf"),
                           next<decltype(&glGetFloatv)>("glGetFloatv"),
                           next<decltype(&glGetIntegerv)>("glGetIntegerv")};
    return gl;
}
}  // namespace

void *nextSymbol(const char *name) {
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "corvalis: the GL library has no %s\n", name);
        std::exit(1);
    }
    return f;
}

bool readBatching() {
    const char *env = std::getenv("CORVALIS_GL_BATCH");
    batching = env && std::strcmp(env, "0") == 0 ? 0 : 1;
    layer().pending.reserve(8192);
    return batching != 0;
}

void drawGathered(GLenum mode, const Vertex *v, size_t n) {
    const RealGl &gl = real();
    const Layer &l = layer();
    gl.enableClientState(GL_VERTEX_ARRAY);
    gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.enableClientState(GL_COLOR_ARRAY);
    gl.vertexPointer(4, GL_FLOAT, sizeof(Vertex), &v->x);
    gl.texCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->s);
    gl.colorPointer(4, GL_FLOAT, sizeof(Vertex), &v->r);
    gl.drawArrays(mode, 0, GLsizei(n));
    gl.disableClientState(GL_VERTEX_ARRAY);
    gl.disableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.disableClientState(GL_COLOR_ARRAY);
    // An array draw leaves the current colour and texture coordinate undefined; GL gets the
    // show's back, as the unbatched calls would have left them.
    gl.color4f(l.colour[0], l.colour[1], l.colour[2], l.colour[3]);
    gl.texCoord2f(l.tex[0], l.tex[1]);
    gl.normal3f(l.norm[0], l.norm[1], l.norm[2]);
}

void setGlMatrixMode(GLenum mode) { real().matrixMode(mode); }

}  // namespace glbatch

using namespace glbatch;

void setBatchedDrawing(bool on) {
    Layer &l = layer();
    if (active() == on || l.inBegin) return;
    const RealGl &gl = real();
    GLint mode = GL_MODELVIEW;
    if (on) {
        // GL's model-view matrix comes over to our side, and GL's becomes the identity. What
        // was bound or enabled while we were off is not known.
        gl.getIntegerv(GL_MATRIX_MODE, &mode);
        gl.matrixMode(GL_MODELVIEW);
        l.depth = 1;
        gl.getFloatv(GL_MODELVIEW_MATRIX, l.stack[0].data());
        gl.loadIdentity();
        gl.matrixMode(GLenum(mode));
        l.mode = l.realMode = GLenum(mode);
        l.textureKnown = false;
        l.capabilities.clear();
    } else {
        flush();
        gl.matrixMode(GL_MODELVIEW);
        gl.loadMatrixf(top().data());
        gl.matrixMode(l.mode);
        gl.color4f(l.colour[0], l.colour[1], l.colour[2], l.colour[3]);
        gl.texCoord2f(l.tex[0], l.tex[1]);
        gl.normal3f(l.norm[0], l.norm[1], l.norm[2]);
    }
    batching = on ? 1 : 0;
}
