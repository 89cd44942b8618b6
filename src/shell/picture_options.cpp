// Reading the picture options' values.
#include "shell/picture_options.h"

#include <cstdlib>

namespace {
// A whole number of one to five digits; false on anything else (signs, spaces, a fraction).
bool parseSmall(const std::string &text, int *value) {
    // Five digits at most keeps every accepted value at or below 99999, so strtol can't overflow
    // an int. Empty text, signs and spaces fail; leading zeros pass, so "08" reads as 8.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *value = int(std::strtol(text.c_str(), nullptr, 10));
    return true;
}
}  // namespace

// Splits at the first lowercase 'x'. For example, "1440x1080" gives 1440 and 1080, while
// "1440X1080" or "1440x1080x2" fail the digit check.
bool parseFrameSize(const std::string &text, int *width, int *height, std::string *error) {
    size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parseSmall(text.substr(0, x), &w) || !parseSmall(text.substr(x + 1), &h)) {
        *error = "invalid size '" + text + "' for '--size': give WIDTHxHEIGHT in pixels, e.g. 1440x1080";
        return false;
    }
    // Odd or zero sides are rejected before the upper bound, so "0x0" gets the even-and-not-zero
    // message.
    if (w == 0 || h == 0 || w % 2 || h % 2) {
        *error = "invalid size '" + text + "' for '--size': width and height must be even and not zero";
        return false;
    }
    // parseSmall lets up to 99999 through; this check narrows that to largestSizeOption.
    if (w > largestSizeOption || h > largestSizeOption) {
        *error = "invalid size '" + text + "' for '--size': at most " + std::to_string(largestSizeOption) + " a side";
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

bool isPictureOption(const std::string &name) {
    return name == "--size" || name == "--msaa" || name == "--quality" || name == "--scale";
}

// Any name other than --size, --msaa or --quality is read as --scale, so a caller checks
// isPictureOption first.
bool parsePictureOption(const std::string &name, const std::string &value, Options *o, std::string *error) {
    if (name == "--size") return parseFrameSize(value, &o->width, &o->height, error);
    int n = 0;
    if (name == "--msaa") {
        // 1 is no multisampling; GL's sample counts are powers of two.
        if (!parseSmall(value, &n) || (n != 1 && n != 2 && n != 4 && n != 8 && n != 16)) {
            *error = "invalid sample count '" + value + "' for '--msaa': give 1 (none), 2, 4, 8 or 16";
            return false;
        }
        o->msaa = n;
        return true;
    }
    // Matching is exact and case-sensitive, and the index into qualityNames is what gets stored.
    if (name == "--quality") {
        for (int q = 0; q < qualityCount; ++q)
            if (value == qualityNames[q]) {
                o->quality = q;
                return true;
            }
        *error = "invalid quality '" + value + "': give fast, small or archive";
        return false;
    }
    // --scale
    if (value == "window") {
        o->scale = 0;
        return true;
    }
    // Accepts only 1 to largestScaleOption; 0 is reachable only through "window".
    if (!parseSmall(value, &n) || n < 1 || n > largestScaleOption) {
        *error = "invalid scale '" + value + "' for '--scale': give 1 to " + std::to_string(largestScaleOption) +
                 " or 'window'";
        return false;
    }
    o->scale = n;
    return true;
}
