// PNG files and the half-size reduction.
#include "png_io.h"

#include <png.h>

#include <cstring>

bool readPng(const std::string &path, RgbPicture *picture) {
    png_image image;
    // The simplified interface needs a zeroed png_image with only its version set before the file
    // is opened.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for RGB makes libpng convert any stored format to 8-bit RGB. PNG_IMAGE_SIZE then
    // gives width * height * 3 bytes, so it must follow this line.
    image.format = PNG_FORMAT_RGB;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    // Black is the background that any alpha in the file is blended onto when it is reduced to
    // plain RGB.
    png_color black{0, 0, 0};
    // A stride of 0 means packed rows, top row first. A failed finish leaves the image to be freed
    // here.
    if (!png_image_finish_read(&image, &black, picture->rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture->width = int(image.width);
    picture->height = int(image.height);
    return true;
}

bool writePng(const std::string &path, const RgbPicture &picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Rows are packed at width * 3 bytes each; libpng returns nonzero on success.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), picture.width * 3, nullptr) != 0;
}

RgbPicture halfSize(const RgbPicture &in) {
    RgbPicture out;
    // Integer halving drops an odd last column or row; for example, a width of 641 gives 320, and
    // column 640 is never read.
    out.width = in.width / 2;
    out.height = in.height / 2;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    auto px = [&](int x, int y, int c) { return int(in.rgb[(size_t(y) * in.width + x) * 3 + c]); };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = px(2 * x, 2 * y, c) + px(2 * x + 1, 2 * y, c) + px(2 * x, 2 * y + 1, c) +
                          px(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before dividing rounds to nearest: a sum of 10 gives 3 (2.5 rounds up),
                // and a sum of 9 gives 2.
                out.rgb[(size_t(y) * out.width + x) * 3 + c] = (unsigned char)((sum + 2) / 4);
            }
    return out;
}
