// The GL the show needs: textures that draw, and steps whose pixels are skipped.
#include "platform/render.h"

namespace {
// Mirrors the last skipPixels call, so pixelsSkipped answers without asking GL; false until the
// first call.
bool skipping = false;
}  // namespace

void skipPixels(bool skip) {
    skipping = skip;
    if (skip)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
}

bool pixelsSkipped() { return skipping; }

GLuint newTextureName() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void uploadTexture(int width, int height, const unsigned char *rgba) {
    // Internal format 4 is GL 1's count of components, which the web layer turns into GL_RGBA;
    // only level 0 is given, so the filters below must not ask for mipmaps.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
