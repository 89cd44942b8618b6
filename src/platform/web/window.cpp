// The web's window: the page's canvas with a WebGL 2 context, a frame loop on the browser's
// requestAnimationFrame (at the display's own rate; the show's steps do the rest, as on the
// desktop), the keys, a tap for Space, full screen through the Fullscreen API, and the canvas
// kept at the window's size in device pixels.
#include "platform/window.h"

#include <GL/gl.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/web/page.h"

// The whole page goes full screen; the canvas fills it. A request counts as full screen until
// the browser grants or refuses it, so that a second f in the meantime leaves again.
EM_JS(void, requestPageFullScreen, (), {
    const page = document.documentElement;
    if (document.fullscreenElement || !page.requestFullscreen) return;
    Module.fullScreenAsked = true;
    page.requestFullscreen().catch(() => {}).finally(() => { Module.fullScreenAsked = false; });
});

// The browser's own state: it may leave full screen by itself (its Escape, its own control).
EM_JS(int, pageIsFullScreen, (), {
    return document.fullscreenElement || Module.fullScreenAsked ? 1 : 0;
});

// Back to the window, if the page is full screen.
EM_JS(void, leavePageFullScreen, (), {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
});

// The test hook's canvas: that many CSS pixels at the page's top left, nothing else shown.
EM_JS(void, pinCanvas, (int width, int height), {
    document.body.classList.add('fixed');
    const canvas = document.getElementById('canvas');
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
});

namespace {
WindowHandlers handlers{};
void (*resized)(int, int) = nullptr;
void (*tickHandler)() = nullptr;
long tickInterval = 0;  // the browser's interval that calls onTick; 0: none
void (*afterFrame)() = nullptr;
bool running = true;     // frames follow one another (else only when asked for)
bool scheduled = false;  // a frame is asked of the browser
bool ended = false;      // the show is over: no frames, no keys
int canvasWidth = 0, canvasHeight = 0;
int fixedWidth = 0, fixedHeight = 0;  // the test hook's canvas; 0: the window's

// A tap is a touch that lifts soon and near where it began.
constexpr double tapMs = 500;
constexpr long tapSlop = 16;  // CSS pixels
struct Touch {
    long id = -1;
    long x = 0, y = 0;
    double at = 0;
};
Touch touch;

// The browser's interval: the show's tick, until the show is over.
void onTick(void *) {
    if (tickHandler && !ended) tickHandler();
}

// Keeps the canvas's pixels at the window's device pixels (or at the test hook's size), and
// tells the show when they change.
void fitCanvas() {
    int width = fixedWidth, height = fixedHeight;
    if (width == 0) {
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
        const double ratio = emscripten_get_device_pixel_ratio();
        width = int(std::lround(cssWidth * ratio));
        height = int(std::lround(cssHeight * ratio));
        if (width < 1) width = 1;
        if (height < 1) height = 1;
    }
    if (width == canvasWidth && height == canvasHeight) return;
    canvasWidth = width;
    canvasHeight = height;
    emscripten_set_canvas_element_size(canvasSelector, width, height);
    if (resized) resized(width, height);
}

// One frame of the browser's: the canvas follows the window, the show draws, and the next frame
// is asked for while frames run.
EM_BOOL onAnimationFrame(double, void *) {
    scheduled = false;
    if (ended) return EM_FALSE;
    fitCanvas();
    if (handlers.frame) handlers.frame();
    if (afterFrame) afterFrame();
    if (running) requestFrame();
    return EM_FALSE;
}

// The browser's key names for the keys without a character that the show knows.
struct NamedKey {
    const char *name;
    int code;
};
constexpr NamedKey specialKeys[] = {{"ArrowLeft", keyLeft}, {"ArrowRight", keyRight}, {"ArrowUp", keyUp},
                                    {"ArrowDown", keyDown}, {"Home", keyHome},        {"PageUp", keyPageUp},
                                    {"PageDown", keyPageDown}};

// Keys go to the show as GLUT gave them on the desktop: a printable character as it is
// (case-sensitive), Escape as 27, the named keys above as SpecialKey codes. Keys held with Ctrl,
// Alt or Meta stay the browser's.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent *e, void *) {
    if (ended || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    for (const NamedKey &k : specialKeys)
        if (std::strcmp(e->key, k.name) == 0) {
            if (handlers.specialKey) handlers.specialKey(k.code);
            return EM_TRUE;
        }
    unsigned char code = 0;
    if (std::strcmp(e->key, "Escape") == 0)
        code = 27;
    else if (e->key[0] >= 32 && e->key[0] < 127 && e->key[1] == '\0')
        code = static_cast<unsigned char>(e->key[0]);
    if (code == 0) return EM_FALSE;
    if (handlers.key) handlers.key(code);
    return EM_TRUE;
}

// Where and when a lone touch began.
EM_BOOL onTouchStart(int, const EmscriptenTouchEvent *e, void *) {
    if (e->numTouches != 1) {
        touch.id = -1;  // a pinch or a swipe of several fingers is no tap
        return EM_TRUE;
    }
    const EmscriptenTouchPoint &p = e->touches[0];
    touch = Touch{p.identifier, p.clientX, p.clientY, emscripten_get_now()};
    return EM_TRUE;
}

// A tap is Space: it pauses the show, and starts it again.
EM_BOOL onTouchEnd(int, const EmscriptenTouchEvent *e, void *) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint &p = e->touches[i];
        if (!p.isChanged || p.identifier != touch.id) continue;
        const bool near = std::labs(p.clientX - touch.x) <= tapSlop && std::labs(p.clientY - touch.y) <= tapSlop;
        if (!ended && near && emscripten_get_now() - touch.at <= tapMs && handlers.key) handlers.key(' ');
        touch.id = -1;
    }
    return EM_TRUE;
}

// A new window size, device pixel ratio or full screen: the canvas follows at once, and a held
// frame (pause) is shown again on it, since a canvas that changes size loses its picture.
EM_BOOL onResize(int, const EmscriptenUiEvent *, void *) {
    fitCanvas();
    requestFrame();
    return EM_FALSE;
}

// Full screen entered or left, by the f key or by the browser itself.
EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent *, void *) {
    fitCanvas();
    requestFrame();
    return EM_FALSE;
}

// The browser took the GL context away (a driver reset, too many pages): nothing more can be drawn.
EM_BOOL onContextLost(int, const void *, void *) {
    endShowOnPage("The graphics of this page were lost. Reload the page to play the show again.");
    return EM_TRUE;
}
}  // namespace

bool openWindow(const char *title, int, int, int *, char **) {
    if (fixedWidth) pinCanvas(fixedWidth, fixedHeight);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the page must not show through the frame's alpha
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0) {
        showPageMessage("This browser cannot play the show: it offers no WebGL 2 here (it may be turned off).");
        return false;
    }
    emscripten_webgl_make_context_current(context);
    emscripten_set_window_title(title);
    fitCanvas();
    return true;
}

void runWindow(const WindowHandlers &h) {
    handlers = h;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_touchstart_callback(canvasSelector, nullptr, EM_FALSE, onTouchStart);
    emscripten_set_touchend_callback(canvasSelector, nullptr, EM_FALSE, onTouchEnd);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onFullScreenChange);
    emscripten_set_webglcontextlost_callback(canvasSelector, nullptr, EM_FALSE, onContextLost);
    requestFrame();
}

void requestFrame() {
    if (scheduled || ended) return;
    scheduled = true;
    emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void setFramesRunning(bool on) {
    running = on;
    if (on) requestFrame();
}

void setFullScreen(bool on) {
    if (on)
        requestPageFullScreen();
    else
        leavePageFullScreen();
}

bool isFullScreen() { return pageIsFullScreen() != 0; }

// The browser shows the canvas when the frame's callback returns; what the layer still holds
// must be drawn by then.
void everyMilliseconds(unsigned ms, void (*tick)()) {
    if (tickInterval) emscripten_clear_interval(tickInterval);
    tickHandler = tick;
    tickInterval = tick ? emscripten_set_interval(onTick, double(ms), nullptr) : 0;
}

void swapWindow() { glFlush(); }

void onWindowResize(void (*handler)(int width, int height)) {
    resized = handler;
    if (resized && canvasWidth > 0) resized(canvasWidth, canvasHeight);
}

// Frames always come at the display's refresh: asking for that is granted, anything else not.
bool setSwapInterval(int interval) { return interval == 1; }

void setFixedCanvas(int width, int height) {
    fixedWidth = width;
    fixedHeight = height;
}

void setAfterFrame(void (*after)()) { afterFrame = after; }

void endShowOnPage(const char *line) {
    ended = true;
    leavePageFullScreen();
    showPageMessage(line);
}
