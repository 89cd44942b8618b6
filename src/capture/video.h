// Video output of a capture: frames piped raw into ffmpeg, found on PATH at run time, which
// encodes them with the song's WAV into an .mp4 (H.264 + AAC) or .mkv (H.264 + FLAC). ffmpeg
// runs in a process group of its own, so that a Ctrl-C at the terminal reaches only the
// capture, which then ends the input after the last whole frame and lets ffmpeg finish the
// file properly. ffmpeg writes OUT.part, renamed over OUT once it is whole: a failed or dropped
// capture never costs an earlier video of the same name. The same frames and song always
// give the same bytes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "capture/yuv.h"

// True when the name ends in .mp4 or .mkv (any case): a capture to a video.
bool isVideoName(const std::string &out);

// The full path of a program found on PATH; "" when it is not there.
std::string findOnPath(const std::string &program);

// The H.264 encoding of each --quality (shell/picture_options.h), chosen by measurement
// (docs/performance.md): x264's preset and constant rate factor.
struct VideoQuality {
    const char *preset;
    int crf;
    bool quickAudio;  // AAC's quick coder
};
VideoQuality videoQuality(int quality);

struct VideoPipe {
    pid_t pid = 0;
    std::string out, partial;  // the video's name, and the name ffmpeg writes it under
    int fd = -1;           // ffmpeg's stdin
    int width = 0, height = 0;
    std::string errorLog;  // a temporary file holding ffmpeg's messages
    YuvMatrix matrix = YuvMatrix::sd;
    std::vector<unsigned char> yuv;  // the frame being written, as ffmpeg takes it
};

// The name a video is written under until it is whole.
std::string partialVideoName(const std::string &out);

// Starts ffmpeg writing out from width × height frames as read back (RGBA, bottom row first) at
// fps and the audio in wavPath. false with *error set when ffmpeg is not on PATH or cannot be
// started.
bool openVideo(const std::string &out, int width, int height, int fps, int quality, const std::string &wavPath,
               VideoPipe *video, std::string *error);

// Turns one frame (RGBA, bottom row first) into YUV and hands it to ffmpeg. false when ffmpeg
// has gone.
bool writeVideoFrame(VideoPipe *video, const unsigned char *rgba);

// Ends the input, waits for ffmpeg to finish the file and puts it in place under its name;
// false with *error (one line, ending in ffmpeg's last message) when it failed, and then
// nothing of it is left.
bool closeVideo(VideoPipe *video, std::string *error);
