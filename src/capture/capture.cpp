// The capture from start to end: the display and its window (whose GL says how large a frame
// may be), the output place, the song, the frames and their writers, the encoder.
#include "capture/capture.h"

#include <GL/freeglut.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "capture/frames.h"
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

namespace {
constexpr const char *songFile = "msx/qsm_insomnia.xm";

std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "written from a signal handler");
void onStop(int) { stopAsked.store(true); }

// Ctrl-C and SIGTERM end the capture between two frames, so the encoder still closes its file;
// a broken pipe to ffmpeg, or a file grown past its limit, shows as a failed write instead of
// killing the program.
void catchSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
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

// A command line the GL cannot serve: told like any other wrong option.
int refused(const std::string &why) {
    std::fprintf(stderr, "corvalis: %s\n", why.c_str());
    return 2;
}

struct FolderOut {
    std::string folder;
    int width, height;
};

// On a writer thread: the frame turned into RGB top row first, then compressed.
bool writeFrameFile(void *user, long frame, const unsigned char *rgba, std::string *error) {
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
    glutInitDisplayMode(glutModeFor(7));
    glutInitWindowSize(frameWidth, frameHeight);
    if (glutCreateWindow("Corvalis v1.0 (capture)") < 1) {
        *error = "no window";
        return false;
    }
    glutHideWindow();
    return true;
}

// Whether this GL can draw the frame the options ask for; "" when it can, else why not.
std::string frameRefusal(const Options &o, int samples) {
    const int side = largestFrameSide();
    if (o.width > side || o.height > side)
        return "invalid size '" + std::to_string(o.width) + "x" + std::to_string(o.height) +
               "' for '--size': this GL draws at most " + std::to_string(side) + " pixels a side";
    if (samples > mostFrameSamples())
        return "invalid sample count '" + std::to_string(samples) + "' for '--msaa': this GL offers at most " +
               std::to_string(mostFrameSamples());
    return "";
}

// The frames of the span into the video or the folder; false with *error.
bool captureFrames(const Options &o, const CaptureSpan &span, bool video, const std::string &wav, std::string *error) {
    const int width = frameDrawWidth(), height = frameDrawHeight();
    const size_t frameBytes = size_t(width) * size_t(height) * readbackPixelBytes;
    if (video) {
        VideoPipe pipe;
        if (!openVideo(o.captureOut, width, height, span.fps, o.quality, wav, &pipe, error)) return false;
        // One thread feeds ffmpeg, in order, while the next frames are drawn.
        FrameWriter *writer = startFrameWriter(frameBytes, 1, pipeFrame, &pipe);
        bool ok = runCaptureFrames(span, FrameSink{writer, writerBuffer, queueTaken}, &stopAsked);
        if (!finishFrameWriter(writer, error)) ok = false;
        std::string closeError;
        // ffmpeg's own account of a failure says more than a broken pipe.
        if (!closeVideo(&pipe, &closeError)) {
            ok = false;
            *error = closeError;
        }
        return ok;
    }
    // PNG compression is the slow part here: as many threads as there are cores.
    FolderOut folder{o.captureOut, width, height};
    FrameWriter *writer = startFrameWriter(frameBytes, usableCores(), writeFrameFile, &folder);
    bool ok = runCaptureFrames(span, FrameSink{writer, writerBuffer, queueTaken}, &stopAsked);
    if (!finishFrameWriter(writer, error)) ok = false;
    return ok;
}
}  // namespace

std::string frameFileName(long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return name;
}

int runCapture(const Options &o) {
    catchSignals();
    const long toUs = o.toUs >= 0 ? o.toUs : showEndCentiseconds * 10000;
    const CaptureSpan span = captureSpan(o.fps, o.fromUs, toUs, o.onlyFrames);
    if (framesWritten(span) == 0) return failed("no frame falls between --from and --to");
    const bool video = isVideoName(o.captureOut);
    if (video && findOnPath("ffmpeg").empty())
        return failed("ffmpeg is not on PATH (Debian package ffmpeg); capture to a folder of PNG frames instead");

    // The display and the GL first: they say whether the frame asked for can be drawn at all,
    // before anything is written.
    std::string error;
    const char *display = std::getenv("DISPLAY");
    if ((!display || !*display) && !startPrivateDisplay(&error)) return failed(error);
    int status = 0;
    std::string wav;
    const int samples = o.msaa;
    if (!openHiddenWindow(&error)) {
        status = failed(error);
    } else if (std::string why = frameRefusal(o, samples); !why.empty()) {
        status = refused(why);
    } else {
        setPresentToWindow(false);
        setFrameSize(o.width, o.height);
        setFrameSamples(samples);
        openPresentation();
        if (!frameIsOffscreen()) status = failed("this GL has no framebuffer objects");
    }
    if (status == 0) {
        if (video) {
            wav = temporaryWav();
            if (wav.empty()) status = failed("cannot make a temporary file for the song");
        } else {
            std::error_code ec;
            std::filesystem::create_directories(o.captureOut, ec);
            if (!std::filesystem::is_directory(o.captureOut)) status = failed("cannot make the folder " + o.captureOut);
            wav = o.captureOut + "/song.wav";
        }
    }
    // The song before the frames: it is quick, and a missing song shows before the long part.
    // A list of single frames (tests) has no sound track.
    if (status == 0 && o.onlyFrames.empty()) {
        long first = frameSample(span.first, span.fps), count = frameSample(span.end, span.fps) - first;
        if (!writeSongWav(songFile, first, count, wav, &error)) status = failed(error);
    }
    if (status == 0) {
        initShowState();
        scrollText = defaultScroller;
        double started = steadySeconds();
        bool ok = captureFrames(o, span, video, wav, &error);
        if (stopAsked.load()) {
            endProgressLine();
            std::fputs("corvalis: capture interrupted; what was drawn so far is kept\n", stderr);
            status = 130;
        } else if (!ok) {
            status = failed(error.empty() ? "the encoder stopped" : error);
        } else {
            double seconds = steadySeconds() - started;
            std::fprintf(stderr, "Captured %ld frames at %d fps (frames %ld to %ld) at %dx%d to %s in %.1f s\n",
                         framesWritten(span), span.fps, span.first, span.end - 1, frameDrawWidth(),
                         frameDrawHeight(), o.captureOut.c_str(), seconds);
        }
    }
    if (video && !wav.empty()) std::remove(wav.c_str());
    // Leave the X server before ending a private one: Xlib ends the process when its server goes.
    glutExit();
    stopPrivateDisplay();
    return status;
}
