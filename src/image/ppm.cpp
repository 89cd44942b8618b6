// PPM reading and the screenshot's read-back.
#include "image/ppm.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace {

unsigned char *fail(std::FILE *f, int *width, int *height, const char *line, const char **why) {
    *why = line ? line : "";
    if (f) std::fclose(f);
    *width = 0;
    *height = 0;
    return nullptr;
}

// After the two sizes: whitespace, the maximum sample value, which must be 255, and the one
// whitespace byte that ends the header.
bool readMaxValue(std::FILE *f) {
    int maxValue = 0;
    if (std::fscanf(f, "%6d", &maxValue) != 1 || maxValue != 255) return false;
    int end = std::fgetc(f);
    return end != EOF;
}

// True when the file holds at least size bytes after the current position. A file whose size
// cannot be told (a pipe) is given the benefit of the doubt: the read still checks its count.
bool rasterFits(std::FILE *f, size_t size) {
    struct stat st;
    long here = std::ftell(f);
    if (here < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return st.st_size >= here && size_t(st.st_size - here) >= size;
}

void convert(const unsigned char *rgb, unsigned char *rgba, long pixels, int alphaMode) {
    for (long i = 0; i < pixels; ++i, rgb += 3, rgba += 4) {
        unsigned r = rgb[0], g = rgb[1], b = rgb[2];
        switch (alphaMode) {
            case alphaBlackTransparent:
            case alphaOpaque:
            case alphaWhiteTransparent: {
                unsigned char a = 255;
                if (alphaMode == alphaBlackTransparent && r == 0 && g == 0 && b == 0) a = 0;
                if (alphaMode == alphaWhiteTransparent && r == 255 && g == 255 && b == 255) a = 0;
                rgba[0] = static_cast<unsigned char>(r);
                rgba[1] = static_cast<unsigned char>(g);
                rgba[2] = static_cast<unsigned char>(b);
                rgba[3] = a;
                break;
            }
            default:
                rgba[0] = rgba[1] = rgba[2] = 255;
                rgba[3] = static_cast<unsigned char>((r + g + b) / 3);
                break;
        }
    }
}

}  // namespace

unsigned char *LoadPPM(const char *path, int *width, int *height, int alphaMode) {
    const char *why = "";
    unsigned char *picture = readPPM(path, width, height, alphaMode, &why);
    if (!picture && *why) std::printf("%s\n", why);
    return picture;
}

unsigned char *readPPM(const char *path, int *width, int *height, int alphaMode, const char **why) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return fail(nullptr, width, height, nullptr, why);

    long w = 0, h = 0;
    // Field widths keep every number far from overflow; larger sizes are refused below anyway.
    if (std::fscanf(f, "P6\n%6ld %6ld\n", &w, &h) != 2 || !readMaxValue(f))
        return fail(f, width, height, "Error scanning PPM header", why);
    if (w < 0 || h < 0 || w > ppmMaxSide || h > ppmMaxSide)
        return fail(f, width, height, "Error PPM size out of range", why);

    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // A header can claim far more than the file holds: a file of a few bytes would make us take
    // hundreds of megabytes before the read came up short. Only what the file has is taken.
    if (!rasterFits(f, pixels * 3)) return fail(f, width, height, "Error PPM raster too short", why);
    // At least one byte, so that an empty picture is still a valid, releasable result.
    unsigned char *raster = static_cast<unsigned char *>(std::malloc(pixels * 3 + 1));
    if (!raster) return fail(f, width, height, "Error out of Memory", why);

    size_t got = std::fread(raster, 1, pixels * 3, f);
    std::fclose(f);
    if (got != pixels * 3) {
        std::free(raster);
        return fail(nullptr, width, height, "Error PPM raster too short", why);
    }

    unsigned char *rgba = static_cast<unsigned char *>(std::malloc(pixels * 4 + 1));
    if (!rgba) {
        std::free(raster);
        return fail(nullptr, width, height, "Error out of Memory", why);
    }
    convert(raster, rgba, static_cast<long>(pixels), alphaMode);
    std::free(raster);
    return rgba;
}

int savePBM() {
    constexpr int w = 640, h = 480, rowBytes = w * 3;
    unsigned char *buffer = static_cast<unsigned char *>(std::malloc(size_t(rowBytes) * h * 2));
    if (!buffer) {
        std::fprintf(stderr, "Screenshot failed: out of memory\n");
        return 0;
    }
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    // GL delivers the bottom row first; the screenshot holds the top row first.
    unsigned char *upright = buffer + size_t(rowBytes) * h;
    for (int row = 0; row < h; ++row)
        std::memcpy(upright + size_t(row) * rowBytes, buffer + size_t(h - 1 - row) * rowBytes, rowBytes);
    int kept = keepScreenshot(upright, w, h);
    std::free(buffer);
    return kept;
}
