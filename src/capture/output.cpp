// The output place's checks and its preparation, through the file system's own answers.
#include "capture/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "" when files can be made in the folder, else the system's reason.
std::string folderRefusal(const std::string &folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

// True when the folder holds a frame of a capture.
bool holdsFrames(const std::string &folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isFrameFileName(it->path().filename().string())) return true;
    return false;
}
}  // namespace

bool isFrameFileName(const std::string &name) {
    return name.rfind("frame-", 0) == 0 && (endsWith(name, ".png") || endsWith(name, ".png.part"));
}

std::string outputRefusal(const std::string &out, bool video, bool overwrite) {
    std::error_code ec;
    if (video) {
        if (fs::is_directory(out, ec)) return "cannot write " + out + ": " + std::strerror(EISDIR);
        std::string why = folderRefusal(fs::path(out).parent_path().string());
        return why.empty() ? "" : "cannot write " + out + ": " + why;
    }
    if (fs::exists(out, ec)) {
        std::string why = folderRefusal(out);
        if (!why.empty()) return "cannot write into the folder " + out + ": " + why;
        if (!overwrite && holdsFrames(out))
            return "the folder " + out + " holds the frames of an earlier capture; --overwrite replaces them";
        return "";
    }
    // A folder still to be made: the nearest one above it that exists must take it.
    fs::path above = fs::path(out).parent_path();
    while (!above.empty() && above != above.root_path() && !fs::exists(above, ec)) above = above.parent_path();
    std::string why = folderRefusal(above.empty() ? "." : above.string());
    return why.empty() ? "" : "cannot make the folder " + out + ": " + why;
}

bool prepareFrameFolder(const std::string &folder, std::string *error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        *error = "cannot make the folder " + folder + ": " + (ec ? ec.message() : std::strerror(ENOTDIR));
        return false;
    }
    // Listed first, removed after: a folder is not changed while it is being read.
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isFrameFileName(it->path().filename().string())) old.push_back(it->path());
    if (ec) {
        *error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
    for (const fs::path &file : old) {
        std::error_code gone;
        if (!fs::remove(file, gone) && gone) {
            *error = "cannot remove " + file.string() + ": " + gone.message();
            return false;
        }
    }
    return true;
}
