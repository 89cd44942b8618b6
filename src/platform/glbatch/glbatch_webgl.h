// The batching layer's web backend as its entry points (glbatch_webgl_gl.cpp) see it: what
// fixed-function GL kept and WebGL 2 has not (the projection and texture matrix stacks, the
// GL_TEXTURE_2D switch, texture-environment modes, errors of calls that never reach WebGL),
// and the real WebGL functions under emscripten's emscripten_gl… names, so that the layer can
// define the standard ones itself. Nothing outside the layer includes this; whatever does
// defines GL_GLEXT_PROTOTYPES before its first GL header.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/glbatch/glbatch_internal.h"

namespace glbatch {

// The matrix mode set by setGlMatrixMode (projection or texture) and its stack: push, pop,
// load the identity, multiply the top by m. A push past 32 or a pop of the last matrix is
// refused with GL's stack error.
void webglPush();
void webglPop();
void webglLoadIdentity();
void webglMultiply(const Matrix &m);

// The GL_TEXTURE_2D capability: WebGL has no such switch; the shader samples only while it is
// on and a texture other than 0 is bound.
void webglTexturing(bool on);

// The 2D texture bound (the shader's picture).
void webglBoundTexture(GLuint name);

// A GL error raised by the layer for a call WebGL never sees (a matrix stack limit, a bad
// value); glGetError gives it before WebGL's own.
void webglRaise(GLenum error);
GLenum webglTakeError();

}  // namespace glbatch

// The real WebGL 2 functions (emscripten's library gives every GL function a second name).
extern "C" {
void emscripten_glActiveTexture(GLenum texture);
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBindFramebuffer(GLenum target, GLuint framebuffer);
void emscripten_glBindRenderbuffer(GLenum target, GLuint renderbuffer);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glBindVertexArray(GLuint array);
void emscripten_glBlendFunc(GLenum sfactor, GLenum dfactor);
void emscripten_glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                  GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);
void emscripten_glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage);
GLenum emscripten_glCheckFramebufferStatus(GLenum target);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void emscripten_glCompileShader(GLuint shader);
GLuint emscripten_glCreateProgram();
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glDeleteFramebuffers(GLsizei n, const GLuint *framebuffers);
void emscripten_glDeleteRenderbuffers(GLsizei n, const GLuint *renderbuffers);
void emscripten_glDeleteShader(GLuint shader);
void emscripten_glDisable(GLenum cap);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glDrawBuffers(GLsizei n, const GLenum *bufs);
void emscripten_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices);
void emscripten_glEnable(GLenum cap);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glFlush();
void emscripten_glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                          GLuint renderbuffer);
void emscripten_glGenBuffers(GLsizei n, GLuint *buffers);
void emscripten_glGenFramebuffers(GLsizei n, GLuint *framebuffers);
void emscripten_glGenRenderbuffers(GLsizei n, GLuint *renderbuffers);
void emscripten_glGenTextures(GLsizei n, GLuint *textures);
void emscripten_glGenVertexArrays(GLsizei n, GLuint *arrays);
GLenum emscripten_glGetError();
void emscripten_glGetIntegerv(GLenum pname, GLint *data);
void emscripten_glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog);
void emscripten_glGetProgramiv(GLuint program, GLenum pname, GLint *params);
void emscripten_glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog);
void emscripten_glGetShaderiv(GLuint shader, GLenum pname, GLint *params);
GLint emscripten_glGetUniformLocation(GLuint program, const GLchar *name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glPixelStorei(GLenum pname, GLint param);
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             void *pixels);
void emscripten_glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void emscripten_glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width,
                                                 GLsizei height);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar *const *string, const GLint *length);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void *pixels);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glUniform1i(GLint location, GLint v0);
void emscripten_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value);
void emscripten_glUseProgram(GLuint program);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void *pointer);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
}
