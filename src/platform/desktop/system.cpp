// The desktop's screenshot: a binary PPM in the RAM: volume.
#include "platform/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/volumes.h"

int keepScreenshot(const unsigned char *rgb, int width, int height) {
    // Three bytes per pixel: a width of 640 gives 1920 bytes per row.
    const size_t rowBytes = size_t(width) * 3;
    const std::string path = hostPath("RAM:screenshot.ppm");
    // Writing to a temporary file and renaming it means the path never holds a partly written
    // image.
    const std::string temp = path + ".tmp";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Screenshot failed: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
        return 0;
    }
    // The binary PPM header gives width, height and a maximum sample of 255, followed by raw RGB
    // rows.
    bool ok = std::fprintf(f, "P6 %d %d 255\n", width, height) > 0;
    for (int row = 0; ok && row < height; ++row)
        ok = std::fwrite(rgb + size_t(row) * rowBytes, 1, rowBytes, f) == rowBytes;
    // errno is saved before fclose, which may change it.
    int savedErrno = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // The rename happens only when every write and the close succeeded.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "Screenshot failed: cannot write %s: %s\n", path.c_str(), std::strerror(savedErrno));
        return 0;
    }
    return 1;
}
