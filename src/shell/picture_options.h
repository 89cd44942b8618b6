// The picture options of the command line: the size a capture is drawn at (--size WxH), its
// multisampling (--msaa N) and encoding quality (--quality NAME), and the live window's drawing
// scale (--scale N|window). Each value is read by a function of its own, so that whatever reads
// the command line only hands the option's name and text over.
#pragma once

#include <string>

#include "shell/options.h"

// The largest side --size accepts before the GL is asked (its own limit is checked at run
// time, when there is a context to ask).
constexpr int largestSizeOption = 65536;

// The largest --scale N: 8 × 640 × 480 is 5120 × 3840.
constexpr int largestScaleOption = 8;

// The --quality names: the quickest to encode (the default), smaller files, the most faithful.
constexpr const char *qualityNames[] = {"fast", "small", "archive"};
constexpr int qualityCount = 3;

// "1440x1080" into width and height: both positive, even (H.264 in 4:2:0 needs even sides)
// and at most largestSizeOption. false with *error (one line) otherwise.
bool parseFrameSize(const std::string &text, int *width, int *height, std::string *error);

// True for the options this file reads.
bool isPictureOption(const std::string &name);

// Reads one of them (name as given, "--size"…) into the options. false with *error (one line)
// when the value is wrong.
bool parsePictureOption(const std::string &name, const std::string &value, Options *options, std::string *error);
