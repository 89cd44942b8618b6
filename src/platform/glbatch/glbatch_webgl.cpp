// The batching layer's web backend: WebGL 2 has no fixed-function pipeline, so the gathered
// vertices (already in eye space) are drawn by one small shader pair that does what the show's
// fixed-function state did: the projection matrix, colours clamped to 0 … 1, texture × colour
// where GL_TEXTURE_2D is on, and the blending WebGL applies itself. The projection and texture
// matrix stacks live here, on the CPU; quads become indexed triangle pairs.
//
// The program, its vertex array and its buffers are made at the first GL call, before the show
// makes any texture: emscripten numbers every kind of GL object from one counter, and the show
// relies on the names of its textures following one another.
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/glbatch/glbatch.h"
#include "platform/glbatch/glbatch_internal.h"
#include "platform/glbatch/glbatch_webgl.h"

namespace glbatch {
namespace {

constexpr const char *vertexShader = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colour;
uniform mat4 projection;
uniform mat4 textureMatrix;
out vec2 uv;
out vec4 tint;
void main() {
    gl_Position = projection * position;
    gl_PointSize = 1.0;
    uv = (textureMatrix * vec4(texCoord, 0.0, 1.0)).xy;
    // Fixed-function GL clamps the colours before they are interpolated: a negative alpha
    // draws nothing.
    tint = clamp(colour, 0.0, 1.0);
}
)";

constexpr const char *fragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D picture;
uniform bool textured;
in vec2 uv;
in vec4 tint;
out vec4 fragment;
void main() {
    fragment = textured ? texture(picture, uv) * tint : tint;
}
)";

// Quads per indexed draw: their vertices must be numbered by 16-bit indices.
constexpr size_t quadsPerDraw = 16384;

// A matrix stack of fixed-function GL, as deep as Mesa's.
struct Stack {
    Matrix m[stackDepth];
    int depth = 1;
    Stack() { m[0] = identityMatrix; }
    Matrix &top() { return m[depth - 1]; }
};

struct Backend {
    GLuint program = 0, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLint projectionAt = -1, textureMatrixAt = -1, texturedAt = -1;
    Stack projection, texture;
    Stack *current = &projection;
    bool matricesChanged = true;
    bool texturing = false;
    GLuint boundTexture = 0;
    int texturedUniform = -1;  // what the shader has: −1 unknown
    GLenum error = GL_NO_ERROR;
};

Backend backend;

// One shader of the pair; 0 (after one line on stderr) when WebGL refuses it.
GLuint compile(GLenum type, const char *source) {
    GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    GLint ok = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "corvalis: WebGL refused the layer's shader: %s\n", log);
    }
    return shader;
}

// The shader pair, the vertex array with its two buffers and the quads' indices, left bound for
// good: the show itself never binds a program, a vertex array or a buffer.
void makeProgram() {
    Backend &b = backend;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexShader), fs = compile(GL_FRAGMENT_SHADER, fragmentShader);
    b.program = emscripten_glCreateProgram();
    emscripten_glAttachShader(b.program, vs);
    emscripten_glAttachShader(b.program, fs);
    emscripten_glLinkProgram(b.program);
    emscripten_glDeleteShader(vs);
    emscripten_glDeleteShader(fs);
    GLint linked = 0;
    emscripten_glGetProgramiv(b.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = "";
        emscripten_glGetProgramInfoLog(b.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "corvalis: WebGL refused the layer's program: %s\n", log);
    }
    emscripten_glUseProgram(b.program);
    b.projectionAt = emscripten_glGetUniformLocation(b.program, "projection");
    b.textureMatrixAt = emscripten_glGetUniformLocation(b.program, "textureMatrix");
    b.texturedAt = emscripten_glGetUniformLocation(b.program, "textured");
    emscripten_glUniform1i(emscripten_glGetUniformLocation(b.program, "picture"), 0);

    emscripten_glGenVertexArrays(1, &b.vertexArray);
    emscripten_glBindVertexArray(b.vertexArray);
    emscripten_glGenBuffers(1, &b.vertexBuffer);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    for (GLuint i = 0; i < 3; ++i) emscripten_glEnableVertexAttribArray(i);
    // Each quad a, b, c, d as the triangles a b d and b c d, the split Mesa's software
    // rasteriser makes (measured: the frames come out a little closer to the desktop's than
    // with a b c and a c d).
    std::vector<unsigned short> indices(quadsPerDraw * 6);
    constexpr unsigned short split[6] = {0, 1, 3, 1, 2, 3};
    for (size_t q = 0; q < quadsPerDraw; ++q)
        for (size_t i = 0; i < 6; ++i) indices[q * 6 + i] = static_cast<unsigned short>(q * 4 + split[i]);
    emscripten_glGenBuffers(1, &b.indexBuffer);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof indices[0]), indices.data(),
                            GL_STATIC_DRAW);
}

// Points the three attributes at the vertices from `first` on in the vertex buffer.
void pointAttributes(size_t first) {
    const size_t at = first * sizeof(Vertex);
    const GLsizei stride = sizeof(Vertex);
    emscripten_glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(at));
    emscripten_glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void *>(at + offsetof(Vertex, s)));
    emscripten_glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void *>(at + offsetof(Vertex, r)));
}

// The uniforms the next draw needs, where they changed since the last.
void updateUniforms() {
    Backend &b = backend;
    if (b.matricesChanged) {
        emscripten_glUniformMatrix4fv(b.projectionAt, 1, GL_FALSE, b.projection.top().data());
        emscripten_glUniformMatrix4fv(b.textureMatrixAt, 1, GL_FALSE, b.texture.top().data());
        b.matricesChanged = false;
    }
    // Texture 0 has no picture: fixed-function GL then draws as if texturing were off.
    const int textured = b.texturing && b.boundTexture != 0 ? 1 : 0;
    if (textured != b.texturedUniform) {
        emscripten_glUniform1i(b.texturedAt, textured);
        b.texturedUniform = textured;
    }
}

// WebGL's primitive for a GL 1 list type that it lacks.
GLenum webglMode(GLenum mode) {
    switch (mode) {
        case GL_QUAD_STRIP: return GL_TRIANGLE_STRIP;  // the same triangles, in the same order
        case GL_POLYGON: return GL_TRIANGLE_FAN;
        default: return mode;
    }
}
}  // namespace

bool readBatching() {
    batching = 1;
    layer().pending.reserve(8192);
    makeProgram();
    return true;
}

void drawGathered(GLenum mode, const Vertex *v, size_t n) {
    updateUniforms();
    emscripten_glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(Vertex)), v, GL_STREAM_DRAW);
    if (mode != GL_QUADS) {
        pointAttributes(0);
        emscripten_glDrawArrays(webglMode(mode), 0, GLsizei(n));
        return;
    }
    for (size_t first = 0; first < n; first += quadsPerDraw * 4) {
        const size_t quads = std::min(quadsPerDraw, (n - first) / 4);
        pointAttributes(first);
        emscripten_glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    }
}

void setGlMatrixMode(GLenum mode) { backend.current = mode == GL_TEXTURE ? &backend.texture : &backend.projection; }

void webglPush() {
    Stack &s = *backend.current;
    if (s.depth == stackDepth) return webglRaise(GL_STACK_OVERFLOW);
    s.m[s.depth] = s.m[s.depth - 1];
    s.depth++;
}

void webglPop() {
    Stack &s = *backend.current;
    if (s.depth == 1) return webglRaise(GL_STACK_UNDERFLOW);
    s.depth--;
    backend.matricesChanged = true;
}

void webglLoadIdentity() {
    backend.current->top() = identityMatrix;
    backend.matricesChanged = true;
}

void webglMultiply(const Matrix &m) {
    multiplyInto(backend.current->top(), m);
    backend.matricesChanged = true;
}

void webglTexturing(bool on) { backend.texturing = on; }

void webglBoundTexture(GLuint name) { backend.boundTexture = name; }

void webglRaise(GLenum error) {
    // GL keeps the first error until it is asked for.
    if (backend.error == GL_NO_ERROR) backend.error = error;
}

GLenum webglTakeError() {
    GLenum e = backend.error;
    backend.error = GL_NO_ERROR;
    return e;
}

}  // namespace glbatch

// There is no GL underneath to hand the calls to: the web always batches.
void setBatchedDrawing(bool) {}
