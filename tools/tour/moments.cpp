// The golden frames as the tour's pictures.
#include "moments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "png_io.h"

std::vector<Moment> goldenMoments(const std::string &folder) {
    std::vector<Moment> moments;
    std::error_code ec;
    // The whole file name must match: six digits, then a lowercase name. For example,
    // "frame-001250-wheel-texts.png" gives frame 1250, time 1250 * 100 / goldenFps = 1250 cs, and
    // name "wheel-texts". Any other file in the folder is skipped.
    const std::regex name("frame-([0-9]{6})-([a-z0-9-]+)\\.png");
    // Because the error_code form is used, a missing or unreadable folder ends the loop at once
    // instead of throwing, and the result is then empty.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, m, name)) continue;
        long frame = std::atol(m[1].str().c_str());
        moments.push_back(Moment{frame, int(frame * 100 / goldenFps), m[2].str(), entry.path().string()});
    }
    // Directory order is unspecified, so sorting by frame makes the order repeatable and makes
    // back() the latest moment.
    std::sort(moments.begin(), moments.end(), [](const Moment &a, const Moment &b) { return a.frame < b.frame; });
    return moments;
}

int momentTime(const std::vector<Moment> &moments, const std::string &what) {
    // When two frames share a name, the first one in frame order wins.
    for (const Moment &m : moments)
        if (m.what == what) return m.time;
    std::fprintf(stderr, "corvalis_tourgen: no golden frame named %s\n", what.c_str());
    return -1;
}

bool writeMomentPictures(const std::vector<Moment> &moments, const std::string &folder) {
    for (const Moment &m : moments) {
        RgbPicture frame;
        if (!readPng(m.path, &frame)) {
            std::fprintf(stderr, "corvalis_tourgen: cannot read %s\n", m.path.c_str());
            return false;
        }
        // The picture is named by its name alone, so two frames with the same name write the same
        // file.
        const std::string out = folder + "/" + m.what + ".png";
        if (!writePng(out, halfSize(frame))) {
            std::fprintf(stderr, "corvalis_tourgen: cannot write %s\n", out.c_str());
            return false;
        }
    }
    return true;
}
