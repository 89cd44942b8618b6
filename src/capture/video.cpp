// ffmpeg as a child process fed through a pipe.
#include "capture/video.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

extern char **environ;

namespace {
// How much lower than the capture ffmpeg runs (a nice value).
constexpr int encoderNice = 10;

bool endsWith(const std::string &s, const std::string &tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// A fresh empty temporary file; "" when none can be made.
std::string temporaryFile(const char *stem) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return "";
    close(fd);
    return name.data();
}

// The last line of a file that is not empty; "" when there is none.
std::string lastLine(const std::string &path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}
}  // namespace

bool isVideoName(const std::string &out) { return endsWith(out, ".mp4") || endsWith(out, ".mkv"); }

std::string partialVideoName(const std::string &out) { return out + ".part"; }

std::string findOnPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos) return "";
        start = colon + 1;
    }
}

VideoQuality videoQuality(int quality) {
    static constexpr VideoQuality table[] = {{"ultrafast", 16, true}, {"superfast", 16, false}, {"slow", 14, false}};
    return table[quality < 0 || quality > 2 ? 0 : quality];
}

bool openVideo(const std::string &out, int width, int height, int fps, int quality, const std::string &wavPath,
               VideoPipe *video, std::string *error) {
    std::string ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        *error = "ffmpeg is not on PATH (Debian package ffmpeg); capture to a folder of PNG frames instead";
        return false;
    }
    const bool mp4 = endsWith(out, ".mp4");
    const VideoQuality q = videoQuality(quality);
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    // -y: the partial file is ours, left only by a run that was killed.
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        // The frames as writeVideoFrame turns them: YUV 4:2:0, top row first.
        "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size, "-framerate", std::to_string(fps),
        "-i", "pipe:0", "-i", wavPath, "-map", "0:v", "-map", "1:a",
        "-c:v", "libx264", "-preset", q.preset, "-crf", std::to_string(q.crf), "-pix_fmt", "yuv420p"};
    // The file says which weights made its YUV, so that no player has to guess from the size.
    const bool hd = yuvMatrixFor(height) == YuvMatrix::hd;
    for (const char *a : {"-color_range", "tv", "-colorspace", hd ? "bt709" : "smpte170m", "-color_primaries",
                          hd ? "bt709" : "smpte170m", "-color_trc", hd ? "bt709" : "smpte170m"})
        args.push_back(a);
    // Each chroma sample is the mean of its 2 x 2 block (yuv.h): sited at the block's centre,
    // where H.264 would otherwise assume the left edge, half a pixel away.
    for (const char *a : {"-chroma_sample_location", "center"}) args.push_back(a);
    // No random identifiers and no version strings in the file (Matroska's UIDs, the muxers'
    // and encoders' names): the same capture always gives the same bytes.
    for (const char *a : {"-fflags", "+bitexact", "-flags:a", "+bitexact"}) args.push_back(a);
    if (mp4) {
        // AAC's quick coder where the quick preset is asked: the default one took twice as
        // long, and at 256 kbit/s the difference is not to be heard.
        for (const char *a : {"-c:a", "aac", "-b:a", "256k"}) args.push_back(a);
        if (q.quickAudio) for (const char *a : {"-aac_coder", "fast"}) args.push_back(a);
        for (const char *a : {"-movflags", "+faststart", "-f", "mp4"}) args.push_back(a);
    } else {
        for (const char *a : {"-c:a", "flac", "-f", "matroska"}) args.push_back(a);
    }
    // The format is named above: the partial file's name does not say it.
    const std::string partial = partialVideoName(out);
    args.push_back(partial);

    // ffmpeg's messages go to a file of their own, so that a failure is told in one line.
    std::string log = temporaryFile("corvalis-ffmpeg");
    int fds[2];
    if (log.empty() || pipe(fds) != 0) {
        if (!log.empty()) std::remove(log.c_str());
        *error = "cannot start ffmpeg: no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&video->pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        std::remove(log.c_str());
        video->pid = 0;
        *error = "cannot start " + ffmpeg;
        return false;
    }
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    // The drawing is the capture's critical path: with ffmpeg below it in priority, the
    // encoder takes the moments the drawing leaves a core idle instead of delaying the next
    // frame (whole show, 640x480: 171 % of the cores used against 160 %).
    setpriority(PRIO_PROCESS, video->pid, encoderNice);
    video->fd = fds[1];
    video->out = out;
    video->partial = partial;
    video->width = width;
    video->height = height;
    video->errorLog = log;
    video->matrix = yuvMatrixFor(height);
    video->yuv.resize(yuv420Bytes(width, height));
    return true;
}

bool writeVideoFrame(VideoPipe *video, const unsigned char *rgba) {
    rgbaToYuv420(rgba, video->width, video->height, video->matrix, video->yuv.data());
    const unsigned char *bytes = video->yuv.data();
    size_t size = video->yuv.size(), done = 0;
    while (done < size) {
        ssize_t n = write(video->fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool closeVideo(VideoPipe *video, std::string *error) {
    if (video->fd >= 0) close(video->fd);
    video->fd = -1;
    if (video->pid <= 0) return false;
    int status = 0;
    while (waitpid(video->pid, &status, 0) < 0 && errno == EINTR) {
    }
    video->pid = 0;
    std::string said = lastLine(video->errorLog);
    std::remove(video->errorLog.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (std::rename(video->partial.c_str(), video->out.c_str()) == 0) return true;
        said = std::string("cannot put the video in place as ") + video->out + ": " + std::strerror(errno);
        std::remove(video->partial.c_str());
        *error = said;
        return false;
    }
    std::remove(video->partial.c_str());
    *error = "ffmpeg failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
             ")" + (said.empty() ? "" : ": " + said);
    return false;
}
