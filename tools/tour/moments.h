// The captured moments of the tour: the golden frames of tests/golden, which the golden test
// captures with the real program, copied into the tour at half size. Nothing is captured here.
#pragma once

#include <string>
#include <vector>

// The frame rate of the golden frames' numbers: one frame per centisecond, so a golden frame's
// number is its moment in centiseconds.
constexpr int goldenFps = 100;

struct Moment {
    long frame;        // frame number at goldenFps
    int time;          // the demo clock at that frame, in centiseconds
    std::string what;  // the name's tail, e.g. "wheel-texts"
    std::string path;  // the golden frame
};

// The golden frames frame-NNNNNN-WHAT.png in the folder, by frame number. Empty when there
// are none (or no such folder).
std::vector<Moment> goldenMoments(const std::string &folder);

// The demo time of the moment with that name, or −1 (with one line on stderr) when there is
// no such golden frame.
int momentTime(const std::vector<Moment> &moments, const std::string &what);

// Writes WHAT.png into the folder: the golden frame at half size, each pixel the mean of
// four. false (with one line on stderr) when a frame cannot be read or written.
bool writeMomentPictures(const std::vector<Moment> &moments, const std::string &folder);
