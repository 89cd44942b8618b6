// The turn of a read-back frame into what the video encoder takes: planar YUV 4:2:0 in the
// studio range, top row first. Done here, on the video's writer thread, it costs a fraction of
// what the encoder's own general-purpose converter spent on it, and the pipe carries 1.5 bytes
// a pixel instead of 4.
#pragma once

#include <cstddef>

// Which RGB to YUV weights: those of standard-definition video, or of HD (720 rows and more),
// as players assume for each size when a file does not say.
enum class YuvMatrix { sd, hd };
YuvMatrix yuvMatrixFor(int height);

// Bytes of a width × height 4:2:0 frame: the luma plane, then the Cb and Cr planes at half
// the width and height (rounded up).
size_t yuv420Bytes(int width, int height);

// Which loops convert: the widest the processor offers, or the baseline instruction set's
// (both give the same bytes; tests compare them).
enum class YuvLoops { widest, baseline };

// Converts rgba (width × height, 4 bytes a pixel, bottom row first, as GL reads it back) into
// yuv (yuv420Bytes). Each chroma sample is taken from the mean of its 2 × 2 pixels: it stands at
// the block's centre, which the video file says (video.h).
void rgbaToYuv420(const unsigned char *rgba, int width, int height, YuvMatrix matrix, unsigned char *yuv,
                  YuvLoops loops = YuvLoops::widest);
