// PNG reading and writing through libpng's simplified interface, 8-bit RGB, top row first.
// libpng and zlib give the same bytes for the same pixels every time.
#pragma once

#include <string>
#include <vector>

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// false when the file is missing or not a PNG.
bool readPng(const std::string &path, RgbPicture *picture);

// false when the file cannot be written.
bool writePng(const std::string &path, const RgbPicture &picture);

// The picture at half its size (odd last rows and columns dropped), each pixel the rounded
// mean of the four it covers.
RgbPicture halfSize(const RgbPicture &picture);
