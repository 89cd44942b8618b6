// The capture from start to end: the output place, the display and its window (whose GL says
// how large a frame may be), the memory the size needs, the song, the frames and their writers,
// the encoder; the signals; and whatever is left over when it ends, however it ends.
#include "capture/capture.h"

#include <GL/freeglut.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "capture/frames.h"
#include "capture/hostmemory.h"
#include "capture/output.h"
#include "capture/png.h"
#include "capture/progress.h"
#include "capture/readback.h"
#include "capture/song.h"
#include "capture/video.h"
#include "capture/writer.h"
#include "effects/scrolltexts.h"
#include "platform/frame.h"
#include "platform/desktop/glut.h"
#include "platform/render.h"
#include "platform/desktop/xserver.h"
#include "shell/startup.h"
#include "shell/timeline.h"

// The longest capture fits its formats: the WAV's 32-bit sizes and six-digit frame names.
static_assert(maxCaptureSeconds * captureSampleRate * 4 + 36 <= 0xffffffffL, "a WAV's sizes are 32-bit");
static_assert(maxCaptureSeconds * 100 < 1000000, "frame names have six digits");

namespace {
constexpr const char *songFile = "msx/qsm_insomnia.xm";

// A first Ctrl-C or SIGTERM: stop after the last whole frame and finish the files.
std::atomic<bool> stopAsked{false};
// A second one: stop at once; an unfinished video is dropped.
std::atomic<bool> dropAsked{false};
// ffmpeg while it runs, for the second signal to end.
std::atomic<pid_t> encoderPid{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "used from a signal handler");
// What the first signal says, set before the signals are caught.
const char *stopNotice = "";

// What a capture may leave behind, dropped whenever it ends.
VideoPipe video;
bool videoFinished = false;  // ffmpeg finished the video and it is in place
std::string temporarySong;  // a video's song, in TMPDIR
bool windowOpen = false;

// Writes a whole text to stderr from a signal handler.
void say(const char *text) {
    for (size_t left = std::strlen(text); left > 0;) {
        ssize_t n = write(2, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// The first signal is told at once, as finishing a video may take a while; the second ends the
// encoder, which a Ctrl-C at the terminal never reaches (its process group is its own).
void onStop(int) {
    if (!stopAsked.exchange(true)) {
        if (takeOpenProgressLine()) say("\n");
        say(stopNotice);
        return;
    }
    if (dropAsked.exchange(true)) return;
    const pid_t encoder = encoderPid.load();
    if (encoder > 0) kill(encoder, SIGKILL);
}

// Ctrl-C and SIGTERM end the capture between two frames, so the encoder still closes its file;
// a broken pipe to ffmpeg, or a file grown past its limit, shows as a failed write instead of
// killing the program.
void catchSignals(bool toVideo) {
    stopNotice = toVideo ? "corvalis: stopping after the last whole frame; finishing the video (Ctrl-C again drops it)\n"
                         : "corvalis: stopping after the last whole frame; writing the frames drawn (Ctrl-C again "
                           "stops at once)\n";
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int failed(const std::string &why) {
    endProgressLine();
    std::fprintf(stderr, "corvalis: capture failed: %s\n", why.c_str());
    return 1;
}

// A command line this machine cannot serve: told like any other wrong option.
int refused(const std::string &why) {
    std::fprintf(stderr, "corvalis: %s\n", why.c_str());
    return 2;
}

// Stopped by a signal before the first frame: nothing was written that is kept.
int interruptedBeforeFrames() {
    endProgressLine();
    std::fputs("corvalis: capture interrupted before its first frame\n", stderr);
    return 130;
}

struct FolderOut {
    std::string folder;
    int width, height;
};

// On a writer thread: the frame turned into RGB top row first, then compressed. Once the
// capture is to stop at once, the frames still queued are let go.
bool writeFrameFile(void *user, long frame, const unsigned char *rgba, std::string *error) {
    if (dropAsked.load()) return true;
    auto *out = static_cast<FolderOut *>(user);
    thread_local std::vector<unsigned char> rgb;
    rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    rgbTopFirst(rgba, out->width, out->height, rgb.data());
    return writePng(out->folder + "/" + frameFileName(frame), rgb.data(), out->width, out->height, error);
}

bool pipeFrame(void *user, long, const unsigned char *rgb, std::string *error) {
    if (writeVideoFrame(static_cast<VideoPipe *>(user), rgb)) return true;
    *error = "ffmpeg stopped taking frames";
    return false;
}

unsigned char *writerBuffer(void *user) { return frameBuffer(static_cast<FrameWriter *>(user)); }

bool queueTaken(void *user, long frame, unsigned char *) { return queueFrame(static_cast<FrameWriter *>(user), frame); }

// A fresh temporary file name for the song of a video; "" when none can be made.
std::string temporaryWav() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvalis-song-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return "";
    close(fd);
    return name.data();
}

// The hidden window whose GL context draws the offscreen frame. false with *error.
bool openHiddenWindow(std::string *error) {
    installGlutErrorHandlers();
    int argc = 1;
    char name[] = "corvalis";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    windowOpen = true;
    glutInitDisplayMode(glutModeFor(7));
    glutInitWindowSize(frameWidth, frameHeight);
    if (glutCreateWindow("Corvalis v1.0 (capture)") < 1) {
        *error = "no window";
        return false;
    }
    glutHideWindow();
    return true;
}

std::string sizeText(const Options &o) { return std::to_string(o.width) + "x" + std::to_string(o.height); }

// Whether this GL can draw the frame the options ask for; "" when it can, else why not.
std::string frameRefusal(const Options &o, int samples) {
    const int side = largestFrameSide();
    if (o.width > side || o.height > side)
        return "invalid size '" + sizeText(o) + "' for '--size': this GL draws at most " + std::to_string(side) +
               " pixels a side";
    if (samples > mostFrameSamples())
        return "invalid sample count '" + std::to_string(samples) + "' for '--msaa': this GL offers at most " +
               std::to_string(mostFrameSamples());
    return "";
}

// The offscreen frame at the size asked for. When GL cannot make it, whether it cannot make
// one that large (its memory is short: status 2) or none at all (status 1). 0 when made.
int openCaptureFrame(const Options &o) {
    setPresentToWindow(false);
    setFrameSize(o.width, o.height);
    setFrameSamples(o.msaa);
    openPresentation();
    if (frameIsOffscreen()) return 0;
    setFrameSize(frameWidth, frameHeight);
    setFrameSamples(1);
    if (!openFrame()) return failed("this GL has no framebuffer objects");
    return refused("invalid size '" + sizeText(o) + "' for '--size'" +
                   (o.msaa > 1 ? " with " + std::to_string(o.msaa) + " samples a pixel" : std::string()) +
                   ": this GL could not make the frame (too large for its memory)");
}

// Whether this machine has the memory the capture needs beside what is taken already; "" when
// it has, else why not.
std::string memoryRefusal(const Options &o, bool toVideo) {
    const size_t need = captureMemoryNeed(o.width, o.height, o.msaa, toVideo, toVideo ? 1 : usableCores());
    const size_t left = memoryLeft();
    if (need <= left) return "";
    return "invalid size '" + sizeText(o) + "' for '--size': a capture at that size needs about " +
           memoryText(need) + " of memory, and " + memoryText(left) + " is free";
}

// The frames of the span into the video or the folder; false with *error.
bool captureFrames(const Options &o, const CaptureSpan &span, bool toVideo, const std::string &wav,
                   std::string *error) {
    const int width = frameDrawWidth(), height = frameDrawHeight();
    const size_t frameBytes = size_t(width) * size_t(height) * readbackPixelBytes;
    if (toVideo) {
        if (!openVideo(o.captureOut, width, height, span.fps, o.quality, wav, &video, error)) return false;
        encoderPid.store(video.pid);
        // A second signal that came while ffmpeg was being started.
        if (dropAsked.load()) kill(video.pid, SIGKILL);
        // One thread feeds ffmpeg, in order, while the next frames are drawn.
        FrameWriter *writer = startFrameWriter(frameBytes, 1, pipeFrame, &video);
        bool ok = runCaptureFrames(span, FrameSink{writer, writerBuffer, queueTaken}, &stopAsked);
        if (!finishFrameWriter(writer, error)) ok = false;
        std::string closeError;
        // ffmpeg's own account of a failure says more than a broken pipe.
        videoFinished = closeVideo(&video, &closeError);
        if (!videoFinished) {
            ok = false;
            *error = closeError;
        }
        encoderPid.store(0);
        return ok;
    }
    // PNG compression is the slow part here: as many threads as there are cores.
    FolderOut folder{o.captureOut, width, height};
    FrameWriter *writer = startFrameWriter(frameBytes, usableCores(), writeFrameFile, &folder);
    bool ok = runCaptureFrames(span, FrameSink{writer, writerBuffer, queueTaken}, &stopAsked);
    if (!finishFrameWriter(writer, error)) ok = false;
    return ok;
}

// The capture up to its exit status, leaving the clean-up to the caller.
int capture(const Options &o, bool toVideo) {
    const long toUs = o.toUs >= 0 ? o.toUs : showEndCentiseconds * 10000;
    const CaptureSpan span = captureSpan(o.fps, o.fromUs, toUs, o.onlyFrames);
    if (framesWritten(span) == 0)
        return refused("nothing to capture: none of the frames asked for falls between '--from' and '--to'");
    if (toVideo && findOnPath("ffmpeg").empty())
        return failed("ffmpeg is not on PATH (Debian package ffmpeg); capture to a folder of PNG frames instead");
    if (std::string why = outputRefusal(o.captureOut, toVideo, o.overwrite); !why.empty()) return failed(why);

    // The display and the GL first: they say whether the frame asked for can be drawn at all,
    // before anything is written.
    std::string error;
    const char *display = std::getenv("DISPLAY");
    if ((!display || !*display) && !startPrivateDisplay(&error))
        return stopAsked.load() ? interruptedBeforeFrames() : failed(error);
    if (stopAsked.load()) return interruptedBeforeFrames();
    if (!openHiddenWindow(&error)) return failed(error);
    if (std::string why = frameRefusal(o, o.msaa); !why.empty()) return refused(why);
    if (int status = openCaptureFrame(o); status != 0) return status;
    if (std::string why = memoryRefusal(o, toVideo); !why.empty()) return refused(why);
    if (stopAsked.load()) return interruptedBeforeFrames();

    std::string wav;
    if (toVideo) {
        wav = temporarySong = temporaryWav();
        if (wav.empty()) return failed("cannot make a temporary file for the song");
    } else {
        if (!prepareFrameFolder(o.captureOut, &error)) return failed(error);
        wav = o.captureOut + "/song.wav";
    }
    // The song before the frames: it is quick, and a missing song shows before the long part.
    // A list of single frames (tests) has no sound track.
    if (o.onlyFrames.empty()) {
        long first = frameSample(span.first, span.fps), count = frameSample(span.end, span.fps) - first;
        if (!writeSongWav(songFile, first, count, wav, &error)) return failed(error);
    }
    if (stopAsked.load()) return interruptedBeforeFrames();

    initShowState();
    scrollText = defaultScroller;
    double started = steadySeconds();
    bool ok = captureFrames(o, span, toVideo, wav, &error);
    if (stopAsked.load()) {
        endProgressLine();
        std::fputs(!toVideo        ? "corvalis: capture interrupted; the frames written so far are kept\n"
                   : videoFinished ? "corvalis: capture interrupted; what was drawn so far is kept\n"
                                   : "corvalis: capture interrupted; the unfinished video was dropped\n",
                   stderr);
        return 130;
    }
    if (!ok) return failed(error.empty() ? "the encoder stopped" : error);
    double seconds = steadySeconds() - started;
    std::fprintf(stderr, "Captured %ld frames at %d fps (frames %ld to %ld) at %dx%d to %s in %.1f s\n",
                 framesWritten(span), span.fps, span.first, span.end - 1, frameDrawWidth(), frameDrawHeight(),
                 o.captureOut.c_str(), seconds);
    return 0;
}

// Whatever a capture that ended leaves: ffmpeg and its unfinished video (after a failure the
// capture could not handle), the temporary song, the window and the private display.
void dropLeftovers() {
    if (video.pid > 0) {
        kill(video.pid, SIGKILL);
        std::string ignored;
        closeVideo(&video, &ignored);
        encoderPid.store(0);
    }
    if (!temporarySong.empty()) std::remove(temporarySong.c_str());
    temporarySong.clear();
    // Leave the X server before ending a private one: Xlib ends the process when its server goes.
    if (windowOpen) glutExit();
    windowOpen = false;
    stopPrivateDisplay();
}
}  // namespace

std::string frameFileName(long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return name;
}

int runCapture(const Options &o) {
    const bool toVideo = isVideoName(o.captureOut);
    catchSignals(toVideo);
    int status = 0;
    // Memory a size needs is checked before the start; this catches what runs out all the same.
    try {
        status = capture(o, toVideo);
    } catch (const std::bad_alloc &) {
        status = failed("out of memory");
    }
    dropLeftovers();
    return status;
}
