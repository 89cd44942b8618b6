// RGBA (bottom row first) to planar YUV 4:2:0, studio range, in fixed point.
#include "capture/yuv.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Weights scaled by 2^14, small enough for 16-bit operands, which the vectoriser multiplies in
// whole registers: luma Y = 16 + (kr R + kg G + kb B) 219/255, and the colour differences
// Cb = 128 + (B - Y') 224/255 / (2 (1 - kb)), Cr likewise with R and kr. Within the range of
// RGB, Cb and Cr stay within 16 to 240 and need no clamping.
struct Weights {
    int16_t yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

Weights weightsOf(double kr, double kb) {
    const double kg = 1 - kr - kb, one = 1 << 14, ys = 219.0 / 255, cs = 224.0 / 255;
    const double cb = cs / (2 * (1 - kb)), cr = cs / (2 * (1 - kr));
    auto fix = [&](double v) { return int16_t(std::lround(v * one)); };
    return {fix(kr * ys),       fix(kg * ys),  fix(kb * ys),         //
            fix(-kr * cb),      fix(-kg * cb), fix((1 - kb) * cb),   //
            fix((1 - kr) * cr), fix(-kg * cr), fix(-kb * cr)};
}

const Weights &weights(YuvMatrix m) {
    static const Weights sd = weightsOf(0.299, 0.114), hd = weightsOf(0.2126, 0.0722);
    return m == YuvMatrix::hd ? hd : sd;
}

// Each pixel read as one 32-bit word (R in the byte first in memory): whole words load into
// vector registers without the shuffles that picking single bytes four apart costs.
constexpr bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr int rShift = littleEndian ? 0 : 24, gShift = littleEndian ? 8 : 16, bShift = littleEndian ? 16 : 8;

inline uint32_t pixelAt(const unsigned char *p, int x) {
    uint32_t c;
    std::memcpy(&c, p + 4 * size_t(x), 4);
    return c;
}

inline int16_t channel(uint32_t c, int shift) { return int16_t(c >> shift & 0xff); }

// Written for the compiler's vectoriser (this file is built with -O3): plain loops over
// pointers that do not overlap, with no data-dependent branch.
[[gnu::always_inline]] inline void lumaRowBody(const unsigned char *__restrict p, unsigned char *__restrict out, int n,
                                               const Weights &w) {
    const int16_t yr = w.yr, yg = w.yg, yb = w.yb;
    for (int x = 0; x < n; ++x) {
        const uint32_t c = pixelAt(p, x);
        out[x] = static_cast<unsigned char>(
            (yr * channel(c, rShift) + yg * channel(c, gShift) + yb * channel(c, bShift) + (1 << 13) + (16 << 14)) >> 14);
    }
}

// The chroma of n whole 2 x 2 blocks, the pixels of rows a and b taken in pairs.
[[gnu::always_inline]] inline void chromaRowBody(const unsigned char *__restrict a, const unsigned char *__restrict b,
                                                 unsigned char *__restrict u, unsigned char *__restrict v, int n,
                                                 const Weights &w) {
    const int16_t ur = w.ur, ug = w.ug, ub = w.ub, vr = w.vr, vg = w.vg, vb = w.vb;
    for (int x = 0; x < n; ++x) {
        const uint32_t p = pixelAt(a, 2 * x), q = pixelAt(a, 2 * x + 1), r = pixelAt(b, 2 * x), s = pixelAt(b, 2 * x + 1);
        // Sums of four: the weights then take a quarter, with the rounding, in one shift.
        const int16_t R = int16_t(channel(p, rShift) + channel(q, rShift) + channel(r, rShift) + channel(s, rShift));
        const int16_t G = int16_t(channel(p, gShift) + channel(q, gShift) + channel(r, gShift) + channel(s, gShift));
        const int16_t B = int16_t(channel(p, bShift) + channel(q, bShift) + channel(r, bShift) + channel(s, bShift));
        u[x] = static_cast<unsigned char>((ur * R + ug * G + ub * B + (1 << 15) + (128 << 16)) >> 16);
        v[x] = static_cast<unsigned char>((vr * R + vg * G + vb * B + (1 << 15) + (128 << 16)) >> 16);
    }
}

using LumaRow = void (*)(const unsigned char *, unsigned char *, int, const Weights &);
using ChromaRow = void (*)(const unsigned char *, const unsigned char *, unsigned char *, unsigned char *, int,
                           const Weights &);

void lumaRow(const unsigned char *p, unsigned char *out, int n, const Weights &w) { lumaRowBody(p, out, n, w); }
void chromaRow(const unsigned char *a, const unsigned char *b, unsigned char *u, unsigned char *v, int n,
               const Weights &w) {
    chromaRowBody(a, b, u, v, n, w);
}

// The same loops for processors with AVX2, where there are any: registers twice as wide.
// Chosen once, by what the processor says.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void lumaRowAvx2(const unsigned char *p, unsigned char *out, int n, const Weights &w) {
    lumaRowBody(p, out, n, w);
}
[[gnu::target("avx2")]] void chromaRowAvx2(const unsigned char *a, const unsigned char *b, unsigned char *u,
                                           unsigned char *v, int n, const Weights &w) {
    chromaRowBody(a, b, u, v, n, w);
}
bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
#else
void lumaRowAvx2(const unsigned char *p, unsigned char *out, int n, const Weights &w) { lumaRow(p, out, n, w); }
void chromaRowAvx2(const unsigned char *a, const unsigned char *b, unsigned char *u, unsigned char *v, int n,
                   const Weights &w) {
    chromaRow(a, b, u, v, n, w);
}
bool hasAvx2() { return false; }
#endif

}  // namespace

YuvMatrix yuvMatrixFor(int height) { return height >= 720 ? YuvMatrix::hd : YuvMatrix::sd; }

size_t yuv420Bytes(int width, int height) {
    const size_t cw = size_t(width + 1) / 2, ch = size_t(height + 1) / 2;
    return size_t(width) * size_t(height) + 2 * cw * ch;
}

void rgbaToYuv420(const unsigned char *rgba, int width, int height, YuvMatrix matrix, unsigned char *yuv,
                  YuvLoops loops) {
    static const bool hasWide = hasAvx2();
    const bool avx2 = hasWide && loops == YuvLoops::widest;
    const LumaRow lumaRowOf = avx2 ? lumaRowAvx2 : lumaRow;
    const ChromaRow chromaRowOf = avx2 ? chromaRowAvx2 : chromaRow;
    const Weights &w = weights(matrix);
    const size_t stride = size_t(width) * 4;
    const int cw = (width + 1) / 2, ch = (height + 1) / 2, pairs = width / 2;
    unsigned char *luma = yuv, *cb = yuv + size_t(width) * height, *cr = cb + size_t(cw) * ch;
    // Output row y is read-back row height - 1 - y.
    for (int y = 0; y < height; ++y) lumaRowOf(rgba + size_t(height - 1 - y) * stride, luma + size_t(y) * width, width, w);
    for (int y = 0; y < ch; ++y) {
        // An odd last row or column pairs with itself.
        const int top = 2 * y, bottom = top + 1 < height ? top + 1 : top;
        const unsigned char *a = rgba + size_t(height - 1 - top) * stride;
        const unsigned char *b = rgba + size_t(height - 1 - bottom) * stride;
        unsigned char *u = cb + size_t(y) * cw, *v = cr + size_t(y) * cw;
        chromaRowOf(a, b, u, v, pairs, w);
        if (pairs < cw) {
            const unsigned char *l = a + 4 * (width - 1), *m = b + 4 * (width - 1);
            const unsigned char top2[8] = {l[0], l[1], l[2], 0, l[0], l[1], l[2], 0};
            const unsigned char bottom2[8] = {m[0], m[1], m[2], 0, m[0], m[1], m[2], 0};
            chromaRow(top2, bottom2, u + pairs, v + pairs, 1, w);
        }
    }
}
