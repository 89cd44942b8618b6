// The desktop's window: freeglut's, with the show's pacing of frames where swaps do not wait for
// the screen, and Mesa's and freeglut's failures reported the show's way.
#include "platform/window.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/glut.h"
#include "platform/desktop/process.h"
#include "platform/frame.h"
#include "platform/time.h"

unsigned glutModeFor(unsigned) { return GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH; }

void windowFailed(const char *what) {
    const char *display = std::getenv("DISPLAY");
    std::fprintf(stderr, "Cannot open the window on display \"%s\": %s\n", display ? display : "",
                 what);
    exitProgram(1);
}

namespace {
// freeglut calls this for fatal errors (no display, no suitable visual); it must not return.
void glutFatal(const char *fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    windowFailed(text);
    std::_Exit(1);  // only reached under a test exit hook
}

WindowHandlers handlers{};

constexpr long long showStepUs = 10000;   // one centisecond: one step of the show
constexpr long long vsyncFloorUs = 4000;  // at most 250 presentations a second with vsync

// The show advances one step per centisecond however often frames are presented. Without vsync
// a modern machine would present hundreds of frames a second, showing each step several times
// and starving the music player, so presentations are paced to one per centisecond of the time
// of day, by sleeping until the next centisecond begins. With vsync the screen paces them at
// its own refresh, 60 or 144 Hz alike; the shorter floor only guards against a driver that
// takes the swap interval and then does not wait.
void idle() {
    static long long lastFrame = -1;
    const long long period = vsyncActive() ? vsyncFloorUs : showStepUs;
    TimeOfDay now = timeOfDay();
    long long slot = (now.sec * 1000000LL + now.usec) / period;
    if (slot <= lastFrame) {
        long long wait = (lastFrame + 1) * period - (now.sec * 1000000LL + now.usec);
        sleepMicroseconds(static_cast<long>(wait));
        slot = lastFrame + 1;
    }
    lastFrame = slot;
    glutPostRedisplay();
}

void (*tickHandler)() = nullptr;
unsigned tickMs = 0;
bool tickPending = false;  // a GLUT timer for onTick is waiting to fire

// GLUT's timers fire once: each tick asks for the next.
void onTick(int) {
    tickPending = false;
    if (!tickHandler) return;
    tickHandler();
    glutTimerFunc(tickMs, onTick, 0);
    tickPending = true;
}

void onKeyboard(unsigned char code, int, int) {
    if (handlers.key) handlers.key(code);
}

// GLUT's numbers for the keys the show knows; every other special key is dropped here.
void onSpecial(int code, int, int) {
    int key = 0;
    switch (code) {
        case GLUT_KEY_LEFT: key = keyLeft; break;
        case GLUT_KEY_RIGHT: key = keyRight; break;
        case GLUT_KEY_UP: key = keyUp; break;
        case GLUT_KEY_DOWN: key = keyDown; break;
        case GLUT_KEY_HOME: key = keyHome; break;
        case GLUT_KEY_PAGE_UP: key = keyPageUp; break;
        case GLUT_KEY_PAGE_DOWN: key = keyPageDown; break;
        default: return;
    }
    if (handlers.specialKey) handlers.specialKey(key);
}
}  // namespace

void installGlutErrorHandlers() { glutInitErrorFunc(glutFatal); }

bool openWindow(const char *title, int width, int height, int *argc, char **argv) {
    installGlutErrorHandlers();
    glutInit(argc, argv);
    glutInitDisplayMode(glutModeFor(7));
    glutInitWindowSize(width, height);
    if (glutCreateWindow(title) >= 1) return true;
    windowFailed("glutCreateWindow failed");
    return false;
}

void runWindow(const WindowHandlers &h) {
    handlers = h;
    glutDisplayFunc(handlers.frame);
    glutIdleFunc(idle);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecial);
    glutMainLoop();
}

void requestFrame() { glutPostRedisplay(); }

void setFramesRunning(bool on) { glutIdleFunc(on ? idle : nullptr); }

// What was last asked for. freeglut carries a request out later, in its own loop, so its own
// state would miss a second f pressed before then.
static bool fullScreenAsked = false;

void setFullScreen(bool on) {
    fullScreenAsked = on;
    if (on)
        glutFullScreen();
    else
        glutLeaveFullScreen();
}

bool isFullScreen() { return fullScreenAsked; }

void everyMilliseconds(unsigned ms, void (*tick)()) {
    tickHandler = tick;
    tickMs = ms;
    if (tick && !tickPending) {
        glutTimerFunc(ms, onTick, 0);
        tickPending = true;
    }
}

void swapWindow() { glutSwapBuffers(); }

void onWindowResize(void (*resized)(int, int)) { glutReshapeFunc(resized); }
