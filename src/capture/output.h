// Where a capture writes, checked before anything is started: a video's folder must exist and
// take files; a folder of frames is made when missing, and one that already holds the frames of
// an earlier capture is only written into when the user asks for them to be replaced, which
// removes them first, so that the folder never mixes two captures.
#pragma once

#include <string>

// "" when a capture may write OUT, else why not, in one line: a video whose folder is missing,
// not a folder or read-only; frames whose folder (or the nearest one that exists above it) is
// not a folder or read-only, or holds frames already while overwrite is off.
std::string outputRefusal(const std::string &out, bool video, bool overwrite);

// Makes the folder of frames with its parents, and removes the frames (frame-*.png, and their
// .part files) an earlier capture left in it. false with *error (one line with the system's
// reason).
bool prepareFrameFolder(const std::string &folder, std::string *error);

// True for the name of a frame file or of one being written (frame-*.png, frame-*.png.part).
bool isFrameFileName(const std::string &name);
