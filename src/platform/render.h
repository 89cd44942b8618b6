// What the show needs of OpenGL beyond calling it by its standard names: the few places where
// a real GL behaves otherwise than the show was written for.
#pragma once

#include <GL/gl.h>

// A fresh texture name from glGenTextures(1, …).
GLuint newTextureName();

// Uploads level 0 of the bound texture as RGBA bytes. Sets linear minification (a texture
// with only level 0 and the default mipmap filter would draw untextured) and clamps to the
// edge so that tiles and sprite cells do not pick up texels from the opposite side.
void uploadTexture(int width, int height, const unsigned char *rgba);

// Turns the rasteriser off (a step of the show whose pixels nobody sees) or back on. Every
// GL call still runs and changes GL's state as it would, but no pixel, depth value or clear
// reaches the frame.
void skipPixels(bool skip);

// True between skipPixels(true) and skipPixels(false): drawing that changes nothing but pixels
// may be left out.
bool pixelsSkipped();
