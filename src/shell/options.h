// The command line. With no option the program plays the show exactly as it always has;
// the options start it full screen, silent or with the picture shifted against the sound,
// turn vsync off, or capture the show to a video or to PNG frames.
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
enum class Action { play, capture, help, version, fail };

struct Options {
    Action action = Action::play;
    bool vsync = true;
    bool fullScreen = false;      // --fullscreen, -f: the window starts full screen
    bool music = true;            // false for --no-music: no player, the show starts at once
    int audioOffsetMs = 0;        // --audio-offset MS: the picture this much later than the sound
    long startUs = 0;             // --start S: play from this moment of the show, microseconds
    std::string captureOut;       // --capture OUT, as given
    int fps = 50;                 // --fps N
    long fromUs = 0;              // --from S, in microseconds of show time
    long toUs = -1;               // --to S, in microseconds; −1: the end of the show
    std::vector<long> onlyFrames; // --pick-frames LIST (for tests): write only these frame numbers
    bool overwrite = false;       // --overwrite, -y: a folder's frames of an earlier capture are replaced
    int width = 640, height = 480; // --size WxH of a capture (picture_options.h)
    int msaa = 1;                  // --msaa N; multisampling is off by default, as it doubles
                                   // the time of a capture on a software GL
    int quality = 0;               // --quality: an index into qualityNames (fast)
    int scale = 1;                 // --scale N of the window's drawing; 0: follows the window
    std::string error;            // for Action::fail: what was wrong, one line without newline
};

// The program's version, as --version and the window title give it.
constexpr const char *programVersion = "1.0";

// Where a capture ends by default, in centiseconds of show time: the closing scroller has
// then shown its whole text once (it starts at 20201 and takes 32 a character, 355 of them).
constexpr long showEndCentiseconds = 20201 + 355 * 32;

// The largest --audio-offset either way, in milliseconds. Wireless headphones and TV sound
// paths delay sound by tens to a few hundred milliseconds; two seconds covers the worst of
// them several times over, while a value beyond it is far more likely a slip (seconds typed
// as milliseconds, a stray digit) than a real delay, and would hold the show back visibly.
constexpr int maxAudioOffsetMs = 2000;

// The latest moment --start takes, in seconds: past the song's first end the closing scroller
// runs on and the song loops its closing section, so later moments hold nothing new; an hour is
// far enough to show that, and anything beyond is taken for a slip.
constexpr long maxStartSeconds = 3600;

// The latest moment --from and --to take, in seconds: the same hour as --start. It also keeps a
// capture within its formats: a WAV's sizes are 32-bit (an hour of 48 kHz stereo is 691 MB) and
// frame names have six digits (an hour at 100 fps is 360,000 frames).
constexpr long maxCaptureSeconds = maxStartSeconds;

// Reads the command line (argv[0] is the program) with getopt_long: "--name value",
// "--name=value", unambiguous abbreviations of the long names, "-f", and "--" to end the
// options. Never prints anything; may be called any number of times in one process.
Options parseOptions(int argc, char **argv);

// The --help text, ending in a newline.
std::string helpText();

// The --version text, ending in a newline.
std::string versionText();

// True when the frame rate is one a capture accepts: 1 … 100 and a divisor of 48000, so that
// every frame spans a whole number of 48 kHz samples.
bool validCaptureRate(int fps);
