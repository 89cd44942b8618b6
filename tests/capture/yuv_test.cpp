// The read-back frame's turn into the encoder's YUV 4:2:0: the studio-range values of known
// colours under both sets of weights, the rows turned top first, the chroma taken from the
// mean of each 2 x 2 block, and frames of odd size read no further than their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "capture/yuv.h"

namespace {

struct ColourCase {
    const char *name;
    YuvMatrix matrix;
    std::array<int, 3> rgb, yuv;
};

// The reference values are those of the standards' equations, rounded (BT.601 and BT.709,
// 8-bit studio range).
const ColourCase colours[] = {
    {"black", YuvMatrix::sd, {0, 0, 0}, {16, 128, 128}},
    {"white", YuvMatrix::sd, {255, 255, 255}, {235, 128, 128}},
    {"red 601", YuvMatrix::sd, {255, 0, 0}, {81, 90, 240}},
    {"green 601", YuvMatrix::sd, {0, 255, 0}, {145, 54, 34}},
    {"blue 601", YuvMatrix::sd, {0, 0, 255}, {41, 240, 110}},
    {"yellow 601", YuvMatrix::sd, {255, 255, 0}, {210, 16, 146}},
    {"cyan 601", YuvMatrix::sd, {0, 255, 255}, {170, 166, 16}},
    {"grey", YuvMatrix::hd, {128, 128, 128}, {126, 128, 128}},
    {"red 709", YuvMatrix::hd, {255, 0, 0}, {63, 102, 240}},
    {"green 709", YuvMatrix::hd, {0, 255, 0}, {173, 42, 26}},
    {"blue 709", YuvMatrix::hd, {0, 0, 255}, {32, 240, 118}},
    {"yellow 709", YuvMatrix::hd, {255, 255, 0}, {219, 16, 138}},
    {"cyan 709", YuvMatrix::hd, {0, 255, 255}, {188, 154, 16}},
};

TEST(Yuv, KnownColoursHaveTheStandardsValues) {
    for (const ColourCase &c : colours) {
        std::vector<unsigned char> rgba(4 * 4), yuv(yuv420Bytes(2, 2));
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 3; ++k) rgba[4 * p + k] = static_cast<unsigned char>(c.rgb[k]);
        rgbaToYuv420(rgba.data(), 2, 2, c.matrix, yuv.data());
        for (int p = 0; p < 4; ++p) EXPECT_EQ(yuv[p], c.yuv[0]) << c.name;
        EXPECT_EQ(yuv[4], c.yuv[1]) << c.name << " Cb";
        EXPECT_EQ(yuv[5], c.yuv[2]) << c.name << " Cr";
    }
}

// Every colour of a 16-step grid, both weights: within one level of the exact equations, so
// that neither the 16-bit fixed point nor the missing clamp can wrap a sample round.
TEST(Yuv, AGridOfColoursStaysWithinALevelOfTheEquations) {
    for (YuvMatrix m : {YuvMatrix::sd, YuvMatrix::hd}) {
        const double kr = m == YuvMatrix::sd ? 0.299 : 0.2126, kb = m == YuvMatrix::sd ? 0.114 : 0.0722;
        int worst = 0;
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17) {
                    std::vector<unsigned char> rgba(16), yuv(yuv420Bytes(2, 2));
                    for (int p = 0; p < 4; ++p) {
                        rgba[4 * p] = static_cast<unsigned char>(r);
                        rgba[4 * p + 1] = static_cast<unsigned char>(g);
                        rgba[4 * p + 2] = static_cast<unsigned char>(b);
                    }
                    rgbaToYuv420(rgba.data(), 2, 2, m, yuv.data(), YuvLoops::baseline);
                    const double y = kr * r + (1 - kr - kb) * g + kb * b;
                    const double exact[3] = {16 + y * 219 / 255, 128 + (b - y) / (2 * (1 - kb)) * 224 / 255,
                                             128 + (r - y) / (2 * (1 - kr)) * 224 / 255};
                    const int got[3] = {yuv[0], yuv[4], yuv[5]};
                    for (int k = 0; k < 3; ++k) worst = std::max(worst, int(std::lround(std::abs(got[k] - exact[k]) * 2)));
                }
        EXPECT_LE(worst, 2) << "a sample more than a level from the equations";
    }
}

TEST(Yuv, RowsComeTopFirstAndChromaIsTheMeanOfItsBlock) {
    // 4 x 2, read-back order: the bottom row (first in memory) black, the top row white on
    // the left half and blue on the right.
    const unsigned char rgba[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,  // bottom
                                  255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::vector<unsigned char> yuv(yuv420Bytes(4, 2));
    rgbaToYuv420(rgba, 4, 2, YuvMatrix::sd, yuv.data());
    EXPECT_EQ(std::vector<int>(yuv.begin(), yuv.begin() + 8), (std::vector<int>{235, 235, 41, 41, 16, 16, 16, 16}));
    // Left block: half white, half black: mid grey. Right block: half blue, half black.
    EXPECT_EQ(yuv[8], 128);
    EXPECT_EQ(yuv[10], 128);
    EXPECT_EQ(yuv[9], 184) << "Cb of half-bright blue";
    EXPECT_EQ(yuv[11], 119) << "Cr of half-bright blue";
}

TEST(Yuv, OddSizesPairTheLastRowAndColumnWithThemselves) {
    // 3 x 3 of one red: every sample the same as a whole red frame's.
    std::vector<unsigned char> rgba(3 * 3 * 4);
    for (size_t p = 0; p < 9; ++p) rgba[4 * p] = 255;
    std::vector<unsigned char> yuv(yuv420Bytes(3, 3));
    ASSERT_EQ(yuv.size(), 9u + 2 * 4);
    rgbaToYuv420(rgba.data(), 3, 3, YuvMatrix::sd, yuv.data());
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(yuv[i], 81);
    for (size_t i = 9; i < 13; ++i) EXPECT_EQ(yuv[i], 90);
    for (size_t i = 13; i < 17; ++i) EXPECT_EQ(yuv[i], 240);
}

// Odd sizes in varied colours: the last column's chroma comes from that column alone, the last
// row's from that row alone, and every sample stays within a level of the exact equations over
// the pixels its block covers. Both loops.
TEST(Yuv, OddSizesInVariedColoursTakeEachEdgeBlockFromItsOwnPixels) {
    for (auto [width, height] : {std::pair<int, int>{3, 3}, {5, 2}, {2, 5}, {7, 9}, {1, 1}}) {
        std::vector<unsigned char> rgba(size_t(width) * height * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>((i * 2654435761u) >> 11);
        // Read-back order: row y of the picture is row height - 1 - y in memory.
        auto pixel = [&](int x, int y, int c) { return int(rgba[(size_t(height - 1 - y) * width + x) * 4 + c]); };
        const double kr = 0.299, kb = 0.114, kg = 1 - kr - kb;
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        for (YuvLoops loops : {YuvLoops::widest, YuvLoops::baseline}) {
            std::vector<unsigned char> yuv(yuv420Bytes(width, height));
            rgbaToYuv420(rgba.data(), width, height, YuvMatrix::sd, yuv.data(), loops);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    double luma = 16 + (kr * pixel(x, y, 0) + kg * pixel(x, y, 1) + kb * pixel(x, y, 2)) * 219 / 255;
                    EXPECT_NEAR(yuv[size_t(y) * width + x], luma, 1.0) << width << "x" << height << " at " << x << "," << y;
                }
            for (int by = 0; by < ch; ++by)
                for (int bx = 0; bx < cw; ++bx) {
                    double sum[3] = {0, 0, 0};
                    int n = 0;
                    for (int y = 2 * by; y < std::min(2 * by + 2, height); ++y)
                        for (int x = 2 * bx; x < std::min(2 * bx + 2, width); ++x, ++n)
                            for (int c = 0; c < 3; ++c) sum[c] += pixel(x, y, c);
                    const double r = sum[0] / n, g = sum[1] / n, b = sum[2] / n, l = kr * r + kg * g + kb * b;
                    const double cb = 128 + (b - l) / (2 * (1 - kb)) * 224 / 255, cr = 128 + (r - l) / (2 * (1 - kr)) * 224 / 255;
                    const size_t at = size_t(width) * height + size_t(by) * cw + bx;
                    EXPECT_NEAR(yuv[at], cb, 1.0) << width << "x" << height << " Cb of block " << bx << "," << by;
                    EXPECT_NEAR(yuv[at + size_t(cw) * ch], cr, 1.0) << width << "x" << height << " Cr of block " << bx << "," << by;
                }
        }
    }
}

// The wide loops, where this processor has them, give the bytes of the baseline ones: on a
// frame of varied colour, of a width that leaves a remainder after any vector width.
TEST(Yuv, TheWideLoopsGiveTheBaselinesBytes) {
    const int width = 646, height = 486;
    std::vector<unsigned char> rgba(size_t(width) * height * 4), wide(yuv420Bytes(width, height)), baseline(wide.size());
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    for (YuvMatrix m : {YuvMatrix::sd, YuvMatrix::hd}) {
        rgbaToYuv420(rgba.data(), width, height, m, wide.data(), YuvLoops::widest);
        rgbaToYuv420(rgba.data(), width, height, m, baseline.data(), YuvLoops::baseline);
        EXPECT_TRUE(wide == baseline);
    }
}

TEST(Yuv, HdWeightsFromSevenHundredAndTwentyRows) {
    EXPECT_EQ(yuvMatrixFor(480), YuvMatrix::sd);
    EXPECT_EQ(yuvMatrixFor(576), YuvMatrix::sd);
    EXPECT_EQ(yuvMatrixFor(720), YuvMatrix::hd);
    EXPECT_EQ(yuvMatrixFor(2160), YuvMatrix::hd);
}

}  // namespace
