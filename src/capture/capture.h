// Capture: the show rendered frame by frame on a virtual clock instead of played, for sharing.
// It draws the frames natively at any size in a hidden window (on a private Xvfb when there is
// no display), reads them back pipelined and hands them to PNG writers or to ffmpeg on threads
// of their own, with the song decoded sample-exact beside them. Its files:
//   capture.cpp   this: options to finished output, the signals, the one-line failures
//   frames.*      which frames run and which are written, and the frame loop
//   readback.*    frames out of GL through pixel-buffer objects
//   writer.*      the threads that compress or pipe the frames
//   png.*, video.*, song.*   PNG files, ffmpeg, the song as WAV
//   progress.*    the progress line on stderr
#pragma once

#include <string>

#include "shell/options.h"

// Runs the capture the options ask for (captureOut already absolute). Opens a hidden window on
// the display, or on a private Xvfb when there is none; checks that its GL can draw the frame
// asked for, then renders the song and the frames. Returns the exit status: 0 done, 1 failed,
// 2 a size or sample count this GL cannot draw (one line on stderr says why), 130 interrupted
// (what was drawn so far is kept: whole PNG files, or a video finished after its last frame).
int runCapture(const Options &options);

// The name of a written frame inside the output folder: frame-NNNNNN.png, the frame number
// counted from the show's start.
std::string frameFileName(long frame);
