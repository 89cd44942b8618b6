// The window the show plays in, as each platform gives it: a GL context of the show's size, a
// frame loop, the keys, full screen and the buffer swap. This is all the show asks of a
// platform's windowing; the desktop's is freeglut's window (platform/desktop/window.cpp), the
// web's is the page's canvas (platform/web/window.cpp). A new platform implements this list.
//
// Every handler runs on the main thread, one at a time, as do the calls below.
#pragma once

// Keys without a character that the show answers to.
enum SpecialKey : int { keyLeft = 1, keyRight, keyUp, keyDown, keyHome, keyPageUp, keyPageDown };

// What the window calls.
struct WindowHandlers {
    void (*frame)();                  // draw the next frame, or show the held one again
    void (*key)(unsigned char code);  // a key with a character, case-sensitive
    void (*specialKey)(int code);     // a SpecialKey; others are never passed on
};

// Opens the window with that title, width × height pixels, with a current double-buffered RGBA
// context with a depth buffer. The platform may take its own arguments from argc/argv. A
// window that cannot open is reported in one line and ends the program with status 1 (false
// is returned only where the end is held back: tests, or a page that shows the message).
bool openWindow(const char *title, int width, int height, int *argc, char **argv);

// Hands the window its handlers and runs its frame loop. The desktop's never returns; the
// web's returns at once and the browser runs the loop.
void runWindow(const WindowHandlers &handlers);

// Asks for one more frame, also while frames are held (a key changed what the window shows).
void requestFrame();

// Frames follow one another (on, the default: at the screen's refresh, or one per centisecond
// of the time of day where swaps do not wait for it) or come only when asked for (off: the
// show is paused and its frame held).
void setFramesRunning(bool on);

// Full screen at the screen's own resolution (on), or back to the window (off).
void setFullScreen(bool on);

// Whether the show is full screen or on its way there. A platform that can leave full screen
// by itself (a browser's own Escape) says so here, so that the next f enters it again.
bool isFullScreen();

// Calls tick every ms milliseconds on the main thread, whether frames run or not (the music
// link's commands are looked after there while the show is paused). A later call replaces the
// tick.
void everyMilliseconds(unsigned ms, void (*tick)());

// Shows what was drawn into the window's back buffer.
void swapWindow();

// Called with the window's size in pixels whenever it changes, full screen included.
void onWindowResize(void (*resized)(int width, int height));

// Asks the swaps to wait for the screen's refresh (1) or not (0); true when they will do as
// asked. false where the platform cannot tell or cannot choose (no swap control, Xvfb).
bool setSwapInterval(int interval);
