// Preloaded into the demo by the process benchmark (LD_PRELOAD): notes when the first frame is
// presented. Every frame ends in glXSwapBuffers, called by freeglut's glutSwapBuffers; this
// stands in front of it and, after the first real swap returns, writes the CLOCK_MONOTONIC time
// in nanoseconds to the file named by CORVALIS_FIRST_SWAP_FILE. The file appears whole (written
// beside it, then renamed), so a reader never sees half a number.
//
// With CORVALIS_FAKE_VBLANK_HZ=N it also stands in for a screen refreshing N times a second,
// where the machine has none (Xvfb): each swap returns only at the next 1/N-second boundary of
// CLOCK_MONOTONIC, as a swap waiting for the vertical blank would.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
using SwapBuffers = void (*)(Display *, GLXDrawable);

std::atomic<bool> noted{false};

// Writes the time to the file named by the environment; nothing when there is none.
void noteFirstSwap(const timespec &at) {
    const char *path = std::getenv("CORVALIS_FIRST_SWAP_FILE");
    if (!path || !*path) return;
    char partial[4096], text[32];
    if (std::snprintf(partial, sizeof partial, "%s.part", path) >= int(sizeof partial)) return;
    int length = std::snprintf(text, sizeof text, "%lld\n", (long long)at.tv_sec * 1000000000LL + at.tv_nsec);
    int fd = open(partial, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool whole = write(fd, text, size_t(length)) == length;
    close(fd);
    if (whole) rename(partial, path);
}

// Sleeps until the next vertical blank of the simulated screen, if there is one.
void waitForBlank() {
    static const long long periodNs = [] {
        const char *hz = std::getenv("CORVALIS_FAKE_VBLANK_HZ");
        long n = hz ? std::atol(hz) : 0;
        return n > 0 ? 1000000000LL / n : 0LL;
    }();
    if (periodNs == 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long next = ((now.tv_sec * 1000000000LL + now.tv_nsec) / periodNs + 1) * periodNs;
    timespec until{time_t(next / 1000000000LL), long(next % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}
}  // namespace

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    static SwapBuffers real = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (real) real(display, drawable);
    waitForBlank();
    if (!noted.exchange(true)) {
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC, &at);
        noteFirstSwap(at);
    }
}
