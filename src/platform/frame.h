// The show's frame. The show is set up for a 640×480 screen: its orthographic views span 640×480
// and its perspective has a 4:3 near window. It draws into an offscreen framebuffer, 640×480
// unless asked otherwise (captures in HD, a scaled window): at any other size the same views
// are drawn natively through a viewport scaled to the largest 4:3 box of the frame, centred,
// with black bars where the frame is not 4:3. Where the show swaps buffers, the picture is
// copied into the window scaled to fit with black bars (4:3 kept) at whatever size the window
// has, full screen included.
//
// Invariant: between two presentations the offscreen frame is bound as the draw framebuffer,
// and, when it is the plain 640×480 single-sampled frame, as the read framebuffer too, so the
// show's drawing and glReadPixels never see the window. A multisampled frame cannot be read
// directly: resolveFrame makes its last drawing readable.
#pragma once

// The show's own frame size: every view is set up for it, and screenshots always have it.
constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

// A rectangle of the window, in GL's window coordinates (origin bottom left).
struct Letterbox {
    int x, y, width, height;
};

// The largest 4:3 rectangle centred in a window of that size; never smaller than 1×1.
Letterbox letterboxFor(int windowWidth, int windowHeight);

// Asks for the frame to be drawn at width × height pixels with that many samples a pixel
// (1: no multisampling), from the next openFrame on. Defaults: 640×480, 1.
void setFrameSize(int width, int height);
void setFrameSamples(int samples);

// Lets the frame follow the window: at each presentation after a resize the frame takes the
// size of the window's 4:3 picture, so that it is drawn at the screen's own resolution.
void setFrameFollowsWindow(bool on);

// The size the frame is drawn at, and the samples a pixel it has (what the GL granted).
int frameDrawWidth();
int frameDrawHeight();
int frameSamples();

// Where the 4:3 picture lies in the frame: the whole frame when it is 4:3.
Letterbox framePicture();

// True when the frame is the show's own: 640×480, one sample a pixel. Only then does the
// screenshot read the frame as it stands; otherwise it draws the step again into an exact
// 640×480 frame (see bindExactFrame).
bool frameIsPlain();

// Which frame the show draws into: the number changes whenever a new one is made (openFrame, or
// the frame following the window to a new size, which keeps what the old one held scaled into
// it until the next drawing).
long frameGeneration();

// The largest frame side and the most samples a pixel this GL allows (render target and
// viewport limits). Need a current context.
int largestFrameSide();
int mostFrameSamples();

// Creates the offscreen frame in the current GL context, binds it and takes over the window's
// reshape callback. false when the GL has no framebuffer objects: the show then draws straight
// into the window, as it was written to.
bool openFrame();

// The draw buffer that stands for the window's buffer in the show's frame: while the offscreen
// frame is bound, its colour buffer for GL_BACK (GL_BACK itself is an error there, since a
// framebuffer object has no back buffer); otherwise the buffer as it is.
unsigned frameDrawBuffer(unsigned windowBuffer);

// Binds the frame for drawing (and reading when plain) with the viewport on its picture.
void bindFrame();

// Makes the frame's last drawing readable: a multisampled frame is resolved into a
// single-sampled one, which is bound as the read framebuffer. glReadPixels of the whole frame
// then reads it. The frame stays bound for drawing.
void resolveFrame();

// Binds an exact 640×480 single-sampled frame (made on first use) for drawing and reading, for
// a screenshot of a frame that is not plain; bindFrame goes back. false without framebuffer
// objects.
bool bindExactFrame();

// Turns vsync on (the default) or off for openPresentation.
void setVsyncWanted(bool on);

// Start-up, once the window exists: the offscreen frame (openFrame) and, when presenting to
// the window, the swap interval (vsync unless turned off).
void openPresentation();

// True when presentations wait for the screen's vertical blank (the driver took the swap
// interval); false without vsync, under Xvfb and in capture.
bool vsyncActive();

// True once openFrame has succeeded.
bool frameIsOffscreen();

// Called where the show swaps buffers: copies the frame's picture into the window's back buffer
// inside black bars, draws the window overlay if there is one, swaps, and binds the frame
// again. With presentation to the window turned off (capture) it does nothing at all. With
// CORVALIS_GL_CHECK=1 in the environment (a debug switch, off in normal play) it then asks GL
// for errors and reports each in one line on stderr: "GL error 0x0502 after frame 1234".
void presentFrame();

// Something drawn over the window after the frame is copied there and before the swap (the
// information overlay): never into the frame. nullptr: nothing.
void setWindowOverlay(void (*draw)(int windowWidth, int windowHeight));

// Turns presentation to the window on (the default) or off (capture: the window stays unused).
void setPresentToWindow(bool on);

// The window's size as presentFrame uses it; the reshape callback keeps it up to date.
void setWindowSize(int width, int height);
