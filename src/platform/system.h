// What the show asks of a platform besides its window (window.h) and its music (musiclink.h):
// where a screenshot goes. The desktop's services are in platform/desktop/system.cpp, the web's
// in platform/web/system.cpp. A new platform implements this list too.
#pragma once

// Keeps a screenshot of width × height pixels, 3 bytes (red, green, blue) a pixel, top row
// first: the desktop writes it to RAM:screenshot.ppm as a binary PPM (through a temporary file
// and a rename, so a failure leaves an earlier one intact), the web hands the page a PNG file to
// download. A failure is reported in one line on stderr. 1 when kept, 0 when not.
int keepScreenshot(const unsigned char *rgb, int width, int height);
