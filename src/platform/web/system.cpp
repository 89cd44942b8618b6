// The web's screenshot: a PNG file the page offers to download, encoded by the browser.
#include "platform/system.h"

#include <emscripten/emscripten.h>

// The pixels are copied before this returns; the encoding and the download follow on their own.
// Opaque pixels come out of the canvas's PNG exactly as they went in.
EM_JS(int, offerPng, (const unsigned char *rgb, int width, int height), {
    try {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext('2d');
        const image = context.createImageData(width, height);
        const pixels = image.data;
        for (let i = 0, j = rgb; i < width * height * 4; i += 4, j += 3) {
            pixels[i] = HEAPU8[j];
            pixels[i + 1] = HEAPU8[j + 1];
            pixels[i + 2] = HEAPU8[j + 2];
            pixels[i + 3] = 255;
        }
        context.putImageData(image, 0, 0);
        canvas.toBlob((blob) => {
            if (!blob) return err('Screenshot failed: the browser could not make the PNG file');
            const url = URL.createObjectURL(blob);
            const link = document.createElement('a');
            link.href = url;
            link.download = 'screenshot.png';
            link.click();
            setTimeout(() => URL.revokeObjectURL(url), 60000);
        }, 'image/png');
        return 1;
    } catch (e) {
        err('Screenshot failed: ' + e.message);
        return 0;
    }
});

int keepScreenshot(const unsigned char *rgb, int width, int height) { return offerPng(rgb, width, height); }
