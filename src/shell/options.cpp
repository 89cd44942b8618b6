// Command-line parsing with getopt_long, the GNU convention: "--name value", "--name=value",
// abbreviations, "--"; the messages are our own, one line each.
#include "shell/options.h"

#include <getopt.h>

#include <cstdlib>

#include "shell/picture_options.h"

namespace {
// Seconds as a decimal with up to six places, read exactly into microseconds; false on
// anything else (signs, exponents, more places, more than a day).
bool parseSeconds(const std::string &text, long *us) {
    long whole = 0, fraction = 0;
    int places = 0;
    size_t i = 0;
    if (text.empty() || text == ".") return false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > 86400) return false;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (++places > 6) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    if (i != text.size()) return false;
    while (places++ < 6) fraction *= 10;
    *us = whole * 1000000 + fraction;
    return true;
}

// A whole number of at most nine digits; false on anything else.
bool parseCount(const std::string &text, long *value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// "12,400,9000": frame numbers; false when any is not a number.
bool parseFrameList(const std::string &text, std::vector<long> *frames) {
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        long k;
        if (!parseCount(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &k))
            return false;
        frames->push_back(k);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

Options failure(const std::string &error) {
    Options o;
    o.action = Action::fail;
    o.error = error;
    return o;
}

// A signed whole number of milliseconds within ±maxAudioOffsetMs; false on anything else.
bool parseOffset(const std::string &text, int *ms) {
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > maxAudioOffsetMs) return false;
    }
    *ms = int(text[0] == '-' ? -value : value);
    return true;
}

// getopt_long's codes for the options: the short option's letter where there is one, else
// a value past every character.
enum OptionCode : int {
    optFullScreen = 'f',
    optOverwrite = 'y',
    optHelp = 256,
    optVersion,
    optNoVsync,
    optNoMusic,
    optAudioOffset,
    optStart,
    optCapture,
    optFps,
    optFrom,
    optTo,
    optPickFrames,
    optSize,
    optMsaa,
    optQuality,
    optScale,
};

// '+': stop at the first argument that is not an option (the program takes none, so it is
// reported where it stands, and argv is never reordered); ':': a missing value comes back as
// ':' rather than '?', so that it gets its own message.
constexpr const char *shortOptions = "+:fy";

constexpr option longOptions[] = {
    {"help", no_argument, nullptr, optHelp},
    {"version", no_argument, nullptr, optVersion},
    {"fullscreen", no_argument, nullptr, optFullScreen},
    {"no-vsync", no_argument, nullptr, optNoVsync},
    {"no-music", no_argument, nullptr, optNoMusic},
    {"audio-offset", required_argument, nullptr, optAudioOffset},
    {"start", required_argument, nullptr, optStart},
    {"capture", required_argument, nullptr, optCapture},
    {"fps", required_argument, nullptr, optFps},
    {"from", required_argument, nullptr, optFrom},
    {"to", required_argument, nullptr, optTo},
    // Not in --help: for tests. Its name shares no first letter with an option of --help, so
    // that every abbreviation the help allows stays unambiguous.
    {"pick-frames", required_argument, nullptr, optPickFrames},
    {"overwrite", no_argument, nullptr, optOverwrite},
    {"size", required_argument, nullptr, optSize},
    {"msaa", required_argument, nullptr, optMsaa},
    {"quality", required_argument, nullptr, optQuality},
    {"scale", required_argument, nullptr, optScale},
    {nullptr, 0, nullptr, 0},
};

// The long option's name with its dashes, from its code.
std::string longName(int code) {
    for (const option *p = longOptions; p->name; ++p)
        if (p->val == code) return std::string("--") + p->name;
    return "-" + std::string(1, char(code));
}

// What getopt_long refused ('?') in the argument arg, as the one line users have always got.
// A long option that matched but was given a value it does not take keeps the old wording:
// the whole argument is unrecognized.
std::string refused(const std::string &arg, int refusedOpt) {
    if (arg.rfind("--", 0) != 0) return "unrecognized option '-" + std::string(1, char(refusedOpt)) + "'";
    if (refusedOpt == 0) {  // nothing matched: an unknown name or an abbreviation of several
        std::string name = arg.substr(2, arg.find('=') - 2), candidates;
        int matches = 0;
        for (const option *p = longOptions; p->name; ++p) {
            if (std::string(p->name).rfind(name, 0) != 0) continue;
            candidates += std::string(" '--") + p->name + "'";
            ++matches;
        }
        if (matches > 1) return "option '--" + name + "' is ambiguous; possibilities:" + candidates;
    }
    return "unrecognized option '" + arg + "'";
}

// The message for an option given without its value.
std::string missingValue(int code) {
    if (code == optPickFrames) return "invalid frame list for '--pick-frames': give frame numbers, e.g. 100,2500";
    return "option '" + longName(code) + "' requires an argument";
}
}  // namespace

bool validCaptureRate(int fps) { return fps >= 1 && fps <= 100 && 48000 % fps == 0; }

Options parseOptions(int argc, char **argv) {
    Options o;
    bool captureOnly = false;  // an option that only means something with --capture was given
    bool scaleGiven = false;   // --scale, which only means something in the window
    // getopt_long keeps its place in globals: 0 makes it start afresh, a half-read "-ff"
    // of an earlier call forgotten. It prints nothing with opterr off.
    optind = 0;
    opterr = 0;
    for (;;) {
        // The argument getopt_long reads now: its place does not move inside a group like "-ff".
        int at = optind > 0 ? optind : 1;
        int code = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (code == -1) break;
        std::string value = optarg ? optarg : "";
        switch (code) {
            case '?':
                return failure(refused(argv[at], optopt));
            case ':':
                return failure(missingValue(optopt));
            case optHelp:
                o.action = Action::help;
                return o;
            case optVersion:
                o.action = Action::version;
                return o;
            case optFullScreen:
                o.fullScreen = true;
                break;
            case optNoVsync:
                o.vsync = false;
                break;
            case optNoMusic:
                o.music = false;
                break;
            case optAudioOffset:
                if (!parseOffset(value, &o.audioOffsetMs))
                    return failure("invalid audio offset '" + value + "': give milliseconds from -" +
                                   std::to_string(maxAudioOffsetMs) + " to " + std::to_string(maxAudioOffsetMs));
                break;
            case optStart:
                if (!parseSeconds(value, &o.startUs) || o.startUs > maxStartSeconds * 1000000)
                    return failure("invalid start '" + value + "': give seconds from 0 to " +
                                   std::to_string(maxStartSeconds) + ", e.g. 128");
                break;
            case optCapture:
                if (value.empty()) return failure("option '--capture' needs a file or folder name");
                o.action = Action::capture;
                o.captureOut = value;
                break;
            case optFps: {
                long fps = 0;
                if (!parseCount(value, &fps) || !validCaptureRate(int(fps)))
                    return failure("invalid frame rate '" + value + "': it must divide 48000 and be 1 to 100");
                o.fps = int(fps);
                captureOnly = true;
                break;
            }
            case optFrom:
            case optTo: {
                long us = 0;
                if (!parseSeconds(value, &us) || us > maxCaptureSeconds * 1000000)
                    return failure("invalid time '" + value + "' for '" + longName(code) + "': give seconds from 0 to " +
                                   std::to_string(maxCaptureSeconds) + ", e.g. 12.5");
                (code == optFrom ? o.fromUs : o.toUs) = us;
                captureOnly = true;
                break;
            }
            case optPickFrames:
                if (!parseFrameList(value, &o.onlyFrames))
                    return failure("invalid frame list for '--pick-frames': give frame numbers, e.g. 100,2500");
                captureOnly = true;
                break;
            case optOverwrite:
                o.overwrite = true;
                captureOnly = true;
                break;
            case optSize:
            case optMsaa:
            case optQuality:
            case optScale: {
                std::string error;
                if (!parsePictureOption(longName(code), value, &o, &error)) return failure(error);
                (code == optScale ? scaleGiven : captureOnly) = true;
                break;
            }
            default:
                break;
        }
    }
    if (optind < argc) return failure("unexpected argument '" + std::string(argv[optind]) + "'");
    if (captureOnly && o.action != Action::capture)
        return failure("options '--fps', '--from', '--to', '--size', '--msaa', '--quality' and '--overwrite' go with "
                       "'--capture'");
    if (scaleGiven && o.action == Action::capture) return failure("'--scale' is for the window; a capture takes '--size'");
    long endUs = o.toUs >= 0 ? o.toUs : showEndCentiseconds * 10000;
    if (o.action == Action::capture && o.fromUs >= endUs)
        return failure("nothing to capture: '--from' must come before '--to'");
    // Frame k is at k/fps seconds: the span may fall between two frames.
    auto firstFrameAtOrAfter = [&o](long us) { return (us * o.fps + 999999) / 1000000; };
    if (o.action == Action::capture && firstFrameAtOrAfter(endUs) <= firstFrameAtOrAfter(o.fromUs))
        return failure("nothing to capture: no frame falls between '--from' and '--to' at " + std::to_string(o.fps) +
                       " frames a second");
    return o;
}

std::string helpText() {
    return "Usage: corvalis [OPTION]...\n"
           "Plays the Corvalis show with its music in a 640x480 frame that keeps its shape in any\n"
           "window, or captures it frame by frame to a video or to pictures.\n"
           "\n"
           "  -f, --fullscreen        start full screen (f still switches between the two)\n"
           "      --no-vsync          do not wait for the screen's vertical blank between frames\n"
           "      --no-music          play the show silent at once, without starting the music\n"
           "                          player\n"
           "      --audio-offset MS   show the picture MS milliseconds later than the sound\n"
           "                          (negative: earlier), -2000 to 2000, for sound systems that\n"
           "                          add a delay of their own\n"
           "      --start S           play from S seconds into the show (0 to 3600), the music\n"
           "                          from the same moment\n"
           "      --capture OUT       render the show without playing it: OUT ending in .mp4 or\n"
           "                          .mkv is a video with the music (encoded by ffmpeg, which\n"
           "                          must be on PATH); any other OUT is a folder of numbered PNG\n"
           "                          frames (frame-NNNNNN.png) and the music as song.wav\n"
           "      --fps N             frames per second of a capture (default 50); N divides\n"
           "                          48000 and is at most 100\n"
           "      --from S            start the capture S seconds into the show (default 0)\n"
           "      --to S              end the capture S seconds into the show (default 315.61,\n"
           "                          when the closing text has scrolled by once; at most 3600)\n"
           "      --size WxH          draw a capture at W x H pixels (even; default 640x480):\n"
           "                          the show drawn natively at that size, its 4:3 picture\n"
           "                          centred between black bars when WxH is not 4:3, e.g.\n"
           "                          1440x1080, 1920x1080\n"
           "      --msaa N            samples a pixel of a capture (1, 2, 4, 8, 16 as the GL\n"
           "                          allows; default 1: on a software GL it doubles the time)\n"
           "      --quality Q         a video capture's encoding: fast (the default), small\n"
           "                          (smaller files, slower) or archive (the most faithful,\n"
           "                          slowest); PNG frames are lossless whatever Q\n"
           "  -y, --overwrite         replace the frames of an earlier capture in OUT, which is\n"
           "                          otherwise refused (a video is always replaced, once the\n"
           "                          new one is complete)\n"
           "      --scale N           draw the window's frame at N times 640x480 (1 to 8), or at\n"
           "                          the window's own size with 'window', for a crisp large\n"
           "                          window\n"
           "      --help              display this help and exit\n"
           "      --version           output version information and exit\n"
           "\n"
           "A capture runs every hundredth of a second of the show, as it was made, and writes\n"
           "frame k from the moment k/N seconds, the song starting at frame 0, always from the\n"
           "show's start: frames before --from are run, not written. A frame at any rate is the\n"
           "very frame of a 100 fps capture at the same moment. The music is rendered with the same\n"
           "decoder as the player, 48000 samples a second, exactly 48000/N for every frame. With\n"
           "no X display, the capture starts a private Xvfb server of its own. Progress goes to\n"
           "standard error. A capture ignores --fullscreen, --no-vsync, --no-music,\n"
           "--audio-offset and --start. Ctrl-C stops it after the last whole frame and finishes\n"
           "the video; a second Ctrl-C stops at once and drops the unfinished video.\n"
           "\n"
           "Keys while playing: Escape quits, f toggles full screen, s writes RAM:screenshot.ppm\n"
           "(in $CORVALIS_RAM, else $XDG_RUNTIME_DIR, else /tmp), Space pauses and resumes.\n"
           "Once the song plays: Left and Right seek 5 seconds back and forward, Up and Down 60\n"
           "seconds forward and back, Home goes to the start, Page Up and Page Down to the\n"
           "previous and next moment of the show, . and , step one hundredth of a second forward\n"
           "and back (pausing first), i shows or hides the information overlay.\n"
           "\n"
           "Exit status: 0 when all went well, 1 when the window or a capture failed, 2 for a\n"
           "wrong command line or a capture size this machine cannot draw or hold, 130 for a\n"
           "capture stopped by Ctrl-C or SIGTERM.\n"
           "\n"
           "The manual page corvalis(6) tells more.\n";
}

std::string versionText() {
    return std::string("corvalis ") + programVersion +
           "\nThe show, its pictures, its song and this program are the Corvalis team's own work.\n";
}
