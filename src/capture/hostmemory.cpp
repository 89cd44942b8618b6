// Memory figures from /proc and the process's limits.
#include "capture/hostmemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "capture/readback.h"
#include "capture/writer.h"
#include "capture/yuv.h"

namespace {
// A "Name:   1234 kB" field of a /proc file, in bytes; −1 when it is not there.
long long procField(const char *path, const std::string &name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1) * 1024;
    return -1;
}

// Room under a resource limit, given what is in use; SIZE_MAX when unlimited.
size_t roomUnder(int resource, long long used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || used < 0) return SIZE_MAX;
    return limit.rlim_cur > rlim_t(used) ? size_t(limit.rlim_cur - rlim_t(used)) : 0;
}

// Room under the memory limit of the control group (v2) this process runs in; SIZE_MAX when
// there is none.
size_t roomInGroup() {
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(cgroup, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return SIZE_MAX;
    const std::string dir = "/sys/fs/cgroup" + path;
    std::ifstream maxFile(dir + "/memory.max"), currentFile(dir + "/memory.current");
    std::string most;
    long long current = -1;
    if (!(maxFile >> most) || most == "max" || !(currentFile >> current)) return SIZE_MAX;
    const long long limit = std::atoll(most.c_str());
    return limit > current ? size_t(limit - current) : 0;
}
}  // namespace

size_t memoryLeft() {
    const long long available = procField("/proc/meminfo", "MemAvailable");
    size_t left = available >= 0 ? size_t(available) : SIZE_MAX;
    left = std::min(left, roomUnder(RLIMIT_AS, procField("/proc/self/status", "VmSize")));
    left = std::min(left, roomUnder(RLIMIT_DATA, procField("/proc/self/status", "VmData")));
    return std::min(left, roomInGroup());
}

size_t captureMemoryNeed(int width, int height, int samples, bool video, int writerThreads) {
    const size_t pixels = size_t(width) * size_t(height), frame = pixels * readbackPixelBytes;
    const size_t s = size_t(std::max(1, samples));
    const size_t gl = pixels * 8 * s + (s > 1 ? frame : 0);  // RGBA8 and 24-bit depth (in 32 bits)
    const int threads = std::max(1, writerThreads);
    const size_t own = video ? yuv420Bytes(width, height) : pixels * 3;
    return gl + frame * (framesInFlight(frame, threads) + 1) + own * size_t(threads);
}

std::string memoryText(size_t bytes) {
    char text[32];
    if (bytes >= size_t(1) << 30)
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(size_t(1) << 30));
    else
        std::snprintf(text, sizeof text, "%zu MiB", (bytes + (size_t(1) << 20) - 1) >> 20);
    return text;
}
