// The command line: what each form asks for (getopt_long's forms: "=", a separate value,
// abbreviations, "-f", "--"), and the clear one-line errors for everything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "shell/options.h"
#include "shell/picture_options.h"

namespace {

// Builds a getopt-style argument vector from the strings and returns whatever parseOptions makes
// of it, so each test can state a command line as a plain list.
Options parse(std::vector<std::string> args) {
    // getopt_long skips argv[0], so without a program name in front the first real argument would
    // be lost.
    args.insert(args.begin(), "corvalis");
    std::vector<char *> argv;
    // data() gives a writable char pointer into each string of args, which stays alive until
    // parseOptions has returned.
    for (auto &a : args) argv.push_back(a.data());
    // The vector ends with a null pointer at argv[argc], as getopt-style argument vectors do; it
    // is not counted in argc.
    argv.push_back(nullptr);
    // argc includes the inserted name: parse({"-f"}) passes argc 2.
    return parseOptions(int(args.size()), argv.data());
}

// With no arguments the parser must choose playing, with vsync and music on, no full screen and no
// audio offset; every PlayCase below starts from these defaults.
TEST(Options, NoOptionPlaysTheShowAsAlwaysWithVsync) {
    Options o = parse({});
    EXPECT_EQ(o.action, Action::play);
    EXPECT_TRUE(o.vsync);
    EXPECT_FALSE(o.fullScreen);
    EXPECT_TRUE(o.music);
    EXPECT_EQ(o.audioOffsetMs, 0);
}

// A command line for playing and what it must set.
struct PlayCase {
    // The arguments after the program name.
    std::vector<std::string> args;
    // Expected values, in the order the aggregate initialisers below give them: full screen,
    // music, vsync.
    bool fullScreen, music, vsync;
    int audioOffsetMs;
};

// Empty fixture: each PlayCase is run once through SetWhatTheyNameInEveryForm.
class PlayOptions : public ::testing::TestWithParam<PlayCase> {};

// Every case must parse to play; on failure the parser's error is shown next to the assertion.
TEST_P(PlayOptions, SetWhatTheyNameInEveryForm) {
    const PlayCase &c = GetParam();
    Options o = parse(c.args);
    ASSERT_EQ(o.action, Action::play) << o.error;
    EXPECT_EQ(o.fullScreen, c.fullScreen);
    EXPECT_EQ(o.music, c.music);
    EXPECT_EQ(o.vsync, c.vsync);
    EXPECT_EQ(o.audioOffsetMs, c.audioOffsetMs);
}

// "-ff" repeats one flag, "--no-m" and "--no-v" are prefixes that single out one option (unlike
// "--no", which BadOptions shows is ambiguous), "--audio-offset -2000" takes the dashed word as a
// value, "+2000" is accepted with its sign, and a lone "--" ends the options with nothing after
// it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PlayOptions,
    ::testing::Values(PlayCase{{"-f"}, true, true, true, 0},
                      PlayCase{{"--fullscreen"}, true, true, true, 0},
                      PlayCase{{"--full"}, true, true, true, 0},  // an unambiguous abbreviation
                      PlayCase{{"-ff"}, true, true, true, 0},
                      PlayCase{{"--no-music"}, false, false, true, 0},
                      PlayCase{{"--no-m"}, false, false, true, 0},
                      PlayCase{{"--no-v"}, false, true, false, 0},
                      PlayCase{{"--audio-offset", "150"}, false, true, true, 150},
                      PlayCase{{"--audio-offset=-250"}, false, true, true, -250},
                      PlayCase{{"--audio-offset", "-2000"}, false, true, true, -2000},  // a value, not an option
                      PlayCase{{"--audio=+2000"}, false, true, true, 2000},
                      PlayCase{{"--audio-offset", "0"}, false, true, true, 0},
                      PlayCase{{"-f", "--no-music", "--audio-offset=40", "--no-vsync"}, true, false, false, 40},
                      PlayCase{{"-f", "--"}, true, true, true, 0},
                      PlayCase{{"--"}, false, true, true, 0}));

// Only the action and the output name are checked: the playing options must not turn a capture
// into a failure.
TEST(Options, CaptureAcceptsThePlayingOptionsAndIgnoresThem) {
    Options o = parse({"--capture", "out", "-f", "--no-music", "--audio-offset", "300"});
    EXPECT_EQ(o.action, Action::capture);
    EXPECT_EQ(o.captureOut, "out");
}

TEST(Options, CanBeParsedAgainAndAgainInOneProcess) {
    // getopt_long keeps its place in globals: a group cut short by an error ("-xf" stops at
    // x with f still to read) must not leak an f into the next command line.
    EXPECT_EQ(parse({"-xf"}).action, Action::fail);
    // After the failed "-xf", fullScreen stays false here, showing the pending f did not carry
    // over.
    Options next = parse({"--no-vsync"});
    EXPECT_EQ(next.action, Action::play);
    EXPECT_FALSE(next.fullScreen);
    EXPECT_FALSE(next.vsync);
    // Seconds become microseconds (1 becomes 1000000); the next line shows fromUs falls back to 0
    // when the next command line has no --from.
    EXPECT_EQ(parse({"--capture", "a", "--from", "1"}).fromUs, 1000000);
    EXPECT_EQ(parse({"--capture", "b"}).fromUs, 0);
}

// --help wins even after a valid option; helpText must name --capture OUT.
TEST(Options, HelpAndVersionWinWhereverTheyStand) {
    EXPECT_EQ(parse({"--help"}).action, Action::help);
    EXPECT_EQ(parse({"--no-vsync", "--help"}).action, Action::help);
    EXPECT_EQ(parse({"--version"}).action, Action::version);
    EXPECT_NE(helpText().find("--capture OUT"), std::string::npos);
    // rfind with position 0 tests that the version text starts with "corvalis ", the version and a
    // newline.
    EXPECT_EQ(versionText().rfind(std::string("corvalis ") + programVersion + "\n", 0), 0u);
}

// "12.5" seconds gives 12500000 µs and "--to=20" gives 20000000, so both value forms feed the same
// conversion.
TEST(Options, CaptureTakesItsValuesInEitherForm) {
    Options o = parse({"--capture", "out.mkv", "--fps=25", "--from", "12.5", "--to=20"});
    EXPECT_EQ(o.action, Action::capture);
    EXPECT_EQ(o.captureOut, "out.mkv");
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.fromUs, 12500000);
    EXPECT_EQ(o.toUs, 20000000);

    // Defaults of a capture: 50 fps, from 0, and toUs −1.
    Options d = parse({"--capture=frames"});
    EXPECT_EQ(d.fps, 50);
    EXPECT_EQ(d.fromUs, 0);
    EXPECT_EQ(d.toUs, -1) << "the end of the show";
    // The frame list keeps the order it was given (3, 100, 7), not sorted.
    EXPECT_EQ(parse({"--capture", "f", "--pick-frames", "3,100,7"}).onlyFrames, (std::vector<long>{3, 100, 7}));
    EXPECT_FALSE(parse({"--no-vsync"}).vsync);
    // Up to the hour that --start takes.
    EXPECT_EQ(parse({"--capture", "f", "--from", "3599.5", "--to", "3600"}).toUs, 3600000000);
}

TEST(Options, OverwriteInBothFormsGoesWithACapture) {
    EXPECT_FALSE(parse({"--capture", "f"}).overwrite);
    // "--over" is an abbreviation that only --overwrite shares.
    for (const char *form : {"--overwrite", "-y", "--over"}) {
        Options o = parse({"--capture", "f", form});
        ASSERT_EQ(o.action, Action::capture) << form << ": " << o.error;
        EXPECT_TRUE(o.overwrite) << form;
    }
    // -y alone is refused, as the other capture-only options are.
    EXPECT_EQ(parse({"-y"}).action, Action::fail) << "nothing to overwrite without a capture";
}

// The long options --help names, without their dashes.
std::vector<std::string> documentedOptions() {
    // Collects option names from the help text, one per qualifying line.
    std::vector<std::string> names;
    std::istringstream help(helpText());
    for (std::string line; std::getline(help, line);) {
        // An option's line: "  -f, --fullscreen …" or "      --fps N …".
        size_t start = line.find("--");
        // Keeps only lines whose first non-space character is '-' and which are indented 2 to 6
        // spaces, so "  -f, --fullscreen" and "      --fps N" count while deeper, wrapped
        // description lines are skipped.
        if (start == std::string::npos || line.find_first_not_of(' ') > 6 || line.find_first_not_of(' ') < 2 ||
            line[line.find_first_not_of(' ')] != '-')
            continue;
        // The name runs from just after "--" to the first space or '=': in "      --fps N" start
        // is 6 and the space is at 11, giving 11 − 6 − 2 = 3 characters, "fps". With neither
        // present the count is huge and substr stops at the line's end.
        names.push_back(line.substr(start + 2, line.find_first_of(" =", start) - start - 2));
    }
    return names;
}

// Every abbreviation that --help's options allow among themselves means its option: no option
// kept out of --help may make one ambiguous ('--fr' is --from).
TEST(Options, EveryAbbreviationOfTheHelpsOptionsStaysUnambiguous) {
    const std::vector<std::string> names = documentedOptions();
    // A floor of 15 names keeps a change in the help layout from leaving the list empty and the
    // loop below checking nothing.
    ASSERT_GE(names.size(), 15u) << "--help lists its options as '  --name' or '  -x, --name'";
    for (const std::string &name : names)
        for (size_t length = 1; length < name.size(); ++length) {
            const std::string prefix = name.substr(0, length);
            // Counts the documented names that start with this prefix (rfind at 0 is a starts-with
            // test).
            long sharing = std::count_if(names.begin(), names.end(),
                                         [&](const std::string &n) { return n.rfind(prefix, 0) == 0; });
            if (sharing > 1) continue;  // ambiguous among the documented ones too
            // Any error other than ambiguity (a missing value, say) is allowed here; only
            // "ambiguous" would show an undocumented option sharing the prefix. --capture goes
            // first so capture-only options are accepted.
            Options o = parse({"--capture", "o", "--" + prefix});
            EXPECT_EQ(o.error.find("ambiguous"), std::string::npos) << "--" << prefix << " for --" << name << ": " << o.error;
        }
    // "--fr" resolves to --from, so 5 becomes 5000000 µs.
    EXPECT_EQ(parse({"--capture", "o", "--fr", "5"}).fromUs, 5000000);
}

TEST(Options, PictureOptionsTakeTheirValues) {
    Options o = parse({"--capture", "hd.mp4", "--size", "1440x1080", "--msaa=4", "--quality", "archive"});
    EXPECT_EQ(o.action, Action::capture);
    EXPECT_EQ(o.width, 1440);
    EXPECT_EQ(o.height, 1080);
    EXPECT_EQ(o.msaa, 4);
    // quality is an index into qualityNames; "archive" must map back to itself.
    EXPECT_EQ(std::string(qualityNames[o.quality]), "archive");

    Options d = parse({"--capture", "f"});
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.msaa, 1) << "no multisampling";
    EXPECT_EQ(std::string(qualityNames[d.quality]), "fast");
    EXPECT_EQ(d.scale, 1);

    // --scale needs no capture; "window" is stored as 0, and a plain number as itself.
    EXPECT_EQ(parse({"--scale", "2"}).scale, 2);
    EXPECT_EQ(parse({"--scale=window"}).scale, 0) << "follows the window";
    EXPECT_EQ(parse({"--scale", "2"}).action, Action::play);
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;  // a part of the message
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

// parseOptions must print nothing itself: the message lives in o.error, on one line, for the
// caller to print.
TEST_P(BadOptions, FailWithAClearOneLineErrorAndPrintNothing) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Options o = parse(GetParam().args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the program prints the one line itself";
    EXPECT_EQ(o.action, Action::fail);
    EXPECT_NE(o.error.find(GetParam().error), std::string::npos) << o.error;
    // No newline anywhere in the message, so the program's own output stays a single line.
    EXPECT_EQ(o.error.find('\n'), std::string::npos);
}

// Each case gives only a part of the expected message. "--capture=" (empty value) fails
// differently from a missing value, "--audio-o" reports the full option name, and a five-digit
// side over the limit gets the "at most 65536" message while a six-digit one gets "give
// WIDTHxHEIGHT".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOptions,
    ::testing::Values(BadCase{{"--bogus"}, "unrecognized option '--bogus'"},
                      BadCase{{"-x"}, "unrecognized option '-x'"},
                      BadCase{{"--help=yes"}, "unrecognized option '--help=yes'"},
                      BadCase{{"show.mp4"}, "unexpected argument 'show.mp4'"},
                      BadCase{{"--capture"}, "requires an argument"},
                      BadCase{{"--capture="}, "needs a file or folder name"},
                      BadCase{{"--capture", "o", "--fps", "7"}, "invalid frame rate '7'"},
                      BadCase{{"--capture", "o", "--fps", "200"}, "invalid frame rate '200'"},
                      BadCase{{"--capture", "o", "--fps", "0"}, "invalid frame rate '0'"},
                      BadCase{{"--capture", "o", "--from", "-1"}, "invalid time '-1'"},
                      BadCase{{"--capture", "o", "--to", "1e3"}, "invalid time '1e3'"},
                      BadCase{{"--capture", "o", "--to", "1.2345678"}, "invalid time"},
                      BadCase{{"--capture", "o", "--to", "3600.01"},
                              "invalid time '3600.01' for '--to': give seconds from 0 to 3600"},
                      BadCase{{"--capture", "o", "--to", "86400"}, "invalid time '86400'"},
                      BadCase{{"--capture", "o", "--from", "4000", "--to", "4001"}, "invalid time '4000' for '--from'"},
                      // At 1 fps the frames are at whole seconds: none between 0.5 and 0.9.
                      BadCase{{"--capture", "o", "--fps", "1", "--from", "0.5", "--to", "0.9"},
                              "no frame falls between '--from' and '--to' at 1 frames a second"},
                      BadCase{{"--capture", "o", "--from", "5", "--to", "5"}, "must come before"},
                      BadCase{{"--capture", "o", "--from", "400"}, "must come before"},
                      BadCase{{"--capture", "o", "--pick-frames", "1,,2"}, "invalid frame list"},
                      BadCase{{"--frames", "1"}, "unrecognized option '--frames'"},
                      BadCase{{"--fps", "25"}, "go with '--capture'"},
                      BadCase{{"--to", "3"}, "go with '--capture'"},
                      BadCase{{"--overwrite"}, "go with '--capture'"},
                      BadCase{{"-fx"}, "unrecognized option '-x'"},
                      BadCase{{"-"}, "unexpected argument '-'"},
                      BadCase{{"--fullscreen=yes"}, "unrecognized option '--fullscreen=yes'"},
                      BadCase{{"--no"}, "option '--no' is ambiguous; possibilities: '--no-vsync' '--no-music'"},
                      BadCase{{"--f"}, "option '--f' is ambiguous"},
                      BadCase{{"--", "--help"}, "unexpected argument '--help'"},
                      BadCase{{"--no-music", "--", "x"}, "unexpected argument 'x'"},
                      BadCase{{"--capture"}, "option '--capture' requires an argument"},
                      BadCase{{"--capture", "o", "--fps"}, "option '--fps' requires an argument"},
                      BadCase{{"--capture", "o", "--from"}, "option '--from' requires an argument"},
                      BadCase{{"--capture", "o", "--pick-frames"}, "invalid frame list"},
                      BadCase{{"--audio-offset"}, "option '--audio-offset' requires an argument"},
                      BadCase{{"--audio-o"}, "option '--audio-offset' requires an argument"},
                      BadCase{{"--audio-offset", "2001"},
                              "invalid audio offset '2001': give milliseconds from -2000 to 2000"},
                      BadCase{{"--audio-offset=-2001"}, "invalid audio offset '-2001'"},
                      BadCase{{"--audio-offset", "99999999999999999999"}, "invalid audio offset"},
                      BadCase{{"--audio-offset", "1.5"}, "invalid audio offset '1.5'"},
                      BadCase{{"--audio-offset", "20ms"}, "invalid audio offset '20ms'"},
                      BadCase{{"--audio-offset", "-"}, "invalid audio offset '-'"},
                      BadCase{{"--audio-offset="}, "invalid audio offset ''"},
                      BadCase{{"--start", "-1"}, "invalid start '-1': give seconds from 0 to 3600, e.g. 128"},
                      BadCase{{"--start=3600.01"}, "invalid start '3600.01'"},
                      BadCase{{"--start", "two"}, "invalid start 'two'"},
                      BadCase{{"--start"}, "option '--start' requires an argument"},
                      BadCase{{"--capture", "o", "--size", "big"}, "invalid size 'big' for '--size'"},
                      BadCase{{"--capture", "o", "--size", "1440"}, "give WIDTHxHEIGHT"},
                      BadCase{{"--capture", "o", "--size", "1440x"}, "give WIDTHxHEIGHT"},
                      BadCase{{"--capture", "o", "--size", "-1440x1080"}, "give WIDTHxHEIGHT"},
                      BadCase{{"--capture", "o", "--size", "1440.5x1080"}, "give WIDTHxHEIGHT"},
                      BadCase{{"--capture", "o", "--size", "0x1080"}, "must be even and not zero"},
                      BadCase{{"--capture", "o", "--size", "1441x1080"}, "must be even and not zero"},
                      BadCase{{"--capture", "o", "--size", "1440x1081"}, "must be even and not zero"},
                      BadCase{{"--capture", "o", "--size", "99998x1080"}, "at most 65536 a side"},
                      BadCase{{"--capture", "o", "--size", "123456x1080"}, "give WIDTHxHEIGHT"},
                      BadCase{{"--capture", "o", "--size"}, "requires an argument"},
                      BadCase{{"--capture", "o", "--msaa", "3"}, "invalid sample count '3'"},
                      BadCase{{"--capture", "o", "--msaa", "0"}, "invalid sample count '0'"},
                      BadCase{{"--capture", "o", "--quality", "best"}, "invalid quality 'best'"},
                      BadCase{{"--size", "1440x1080"}, "go with '--capture'"},
                      BadCase{{"--msaa", "4"}, "go with '--capture'"},
                      BadCase{{"--scale", "0"}, "invalid scale '0'"},
                      BadCase{{"--scale", "9"}, "invalid scale '9'"},
                      BadCase{{"--scale", "fit"}, "invalid scale 'fit'"},
                      BadCase{{"--capture", "o", "--scale", "2"}, "a capture takes '--size'"}));

TEST(Options, StartIsAMomentOfTheShowUpToAnHour) {
    // Expected starts in microseconds: "202.01" gives 202010000, the prefix "--sta" works, and no
    // --start gives 0.
    const std::pair<std::vector<std::string>, long> cases[] = {
        {{"--start", "128"}, 128000000}, {{"--start=12.5"}, 12500000}, {{"--sta", "0"}, 0},
        {{"--start", "3600"}, 3600000000}, {{"-f", "--start", "202.01"}, 202010000}, {{}, 0}};
    for (const auto &[args, us] : cases) {
        Options o = parse(args);
        ASSERT_EQ(o.action, Action::play) << o.error;
        EXPECT_EQ(o.startUs, us);
    }
}

// Accepted rates divide 48000 exactly and are at most 100; 7, 29 and 90 leave a remainder (48000 /
// 90 ≈ 533.3), while 120 and 48000 divide it but are too large.
TEST(Options, CaptureRatesAreDivisorsOf48000UpTo100) {
    for (int fps : {1, 24, 25, 30, 50, 60, 75, 100}) EXPECT_TRUE(validCaptureRate(fps)) << fps;
    for (int fps : {0, 7, 29, 90, 120, 48000}) EXPECT_FALSE(validCaptureRate(fps)) << fps;
}

}  // namespace
