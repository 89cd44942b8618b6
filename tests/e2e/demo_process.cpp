// Process control for end-to-end tests.
#include "demo_process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Converts to seconds as a double, e.g. tv_sec 3 and tv_nsec 500000000 give 3.5; the clock is
    // monotonic, so differences are unaffected by changes to the wall clock.
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

Picture readPicture(const std::string &path) {
    Picture p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    // Only 8-bit binary PPMs are accepted; any other magic or maximum value, or a header that
    // fails to parse, yields a zero-sized picture.
    if (!(in >> magic >> p.width >> p.height >> maxValue) || magic != "P6" || maxValue != 255) return Picture{};
    // Skips the single whitespace byte that follows the maximum value, so the pixel bytes start at
    // the next read.
    in.get();
    p.rgb.resize(size_t(p.width) * p.height * 3);
    if (!in.read(reinterpret_cast<char *>(p.rgb.data()), std::streamsize(p.rgb.size()))) return Picture{};
    return p;
}

void writePicture(const Picture &p, const std::string &path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    out.write(reinterpret_cast<const char *>(p.rgb.data()), std::streamsize(p.rgb.size()));
}

// Averages each pixel's channel mean over the rectangle; at() does no bounds check, so the
// rectangle must lie inside the picture, and an empty rectangle gives 0.
double meanBrightness(const Picture &p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const unsigned char *c = p.at(x, y);
            sum += (c[0] + c[1] + c[2]) / 3.0;
        }
    return n ? sum / n : 0;
}

double fractionBrighterThan(const Picture &p, int threshold, int x0, int y0, int x1, int y1) {
    long hit = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const unsigned char *c = p.at(x, y);
            // A pixel counts when any one channel exceeds the threshold, not when their average
            // does.
            if (c[0] > threshold || c[1] > threshold || c[2] > threshold) ++hit;
        }
    return n ? double(hit) / n : 0;
}

std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int openDescriptors(pid_t pid) {
    DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

long residentKiB(pid_t pid) {
    std::string status = fileText("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    // atol skips the spaces after "VmRSS:" and stops at the " kB" suffix.
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

ResourceSampler::ResourceSampler(pid_t process) : pid(process) {
    // The thread appends to samples without a lock, so after() and write() should only be used
    // once finish() has returned.
    thread = std::thread([this] {
        double start = now();
        while (!stop.load()) {
            samples.push_back({now() - start, residentKiB(pid), openDescriptors(pid)});
            // Sleeps one second in 20 steps of 50 ms, so finish() waits at most about 50 ms for
            // the thread to notice stop.
            for (int i = 0; i < 20 && !stop.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

ResourceSampler::~ResourceSampler() { finish(); }

void ResourceSampler::finish() {
    // The joinable check makes finish() safe to call twice, as the destructor does after an
    // explicit finish().
    if (!thread.joinable()) return;
    stop = true;
    thread.join();
}

std::vector<ResourceSampler::Sample> ResourceSampler::after(double from) const {
    std::vector<Sample> out;
    for (const Sample &s : samples)
        if (s.t >= from) out.push_back(s);
    return out;
}

void ResourceSampler::write(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "seconds,rss_kib,fds\n");
    for (const Sample &s : samples) std::fprintf(f, "%.1f,%ld,%d\n", s.t, s.rssKiB, s.fds);
    std::fclose(f);
}

std::string commandOutput(const std::string &command) {
    std::string out;
    FILE *f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
    return out;
}

static std::string tempDir(const char *prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp fills in the XXXXXX in place, which is why a writable buffer is used; an empty
    // string means the folder could not be made.
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

std::string makeRunDir(bool withPlayer) {
    std::string dir = tempDir("corvalis-run-");
    fs::path built = CORVALIS_RUN_DIR;
    // These std::filesystem calls throw if a link cannot be created.
    fs::create_symlink(built / "corvalis", fs::path(dir) / "corvalis");
    for (const char *d : {"Fonts", "gfx", "msx"})
        fs::create_directory_symlink(fs::path(CORVALIS_SOURCE_DIR) / "data" / d, fs::path(dir) / d);
    if (withPlayer) fs::create_directory_symlink(built / "MusicPlayer", fs::path(dir) / "MusicPlayer");
    return dir;
}

DemoRun startDemo(const std::string &runDir, const std::vector<std::string> &extraEnv,
                  const std::vector<std::string> &args) {
    DemoRun run;
    run.runDir = runDir;
    run.ramDir = tempDir("corvalis-ram-");
    run.portDir = tempDir("corvalis-ports-");
    chmod(run.portDir.c_str(), 0700);
    run.errPath = run.ramDir + "/stderr.txt";
    run.outPath = run.ramDir + "/stdout.txt";

    std::vector<std::string> env;
    // Inherited CORVALIS_ and SDL_AUDIODRIVER variables are dropped so the outer environment
    // cannot change the run.
    for (char **e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("CORVALIS_", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(v);
    }
    env.push_back("CORVALIS_RAM=" + run.ramDir);
    env.push_back("CORVALIS_PORTS=" + run.portDir);
    env.push_back("SDL_AUDIODRIVER=dummy");
    for (const auto &e : extraEnv) {
        // The key keeps its '=', so "CORVALIS_RAM=" does not match a longer name such as
        // "CORVALIS_RAMX=".
        std::string key = e.substr(0, e.find('=') + 1);
        for (auto &v : env)
            if (v.rfind(key, 0) == 0) v = e;
        env.push_back(e);
    }
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child before exec, so the relative "./corvalis" below is resolved
    // inside runDir.
    posix_spawn_file_actions_addchdir_np(&actions, runDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, run.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // argv needs non-const char pointers, hence a writable array for the name and a copy of args.
    char name[] = "./corvalis";
    std::vector<std::string> given(args);
    std::vector<char *> argv{name};
    for (auto &a : given) argv.push_back(a.data());
    argv.push_back(nullptr);
    run.startedAt = now();
    // A failed spawn leaves pid -1, which waitForExit and cleanUp treat as no process.
    if (posix_spawn(&run.pid, "./corvalis", &actions, nullptr, argv.data(), envp.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

bool waitForWindow(DemoRun &run, double timeoutSeconds) {
    double until = now() + timeoutSeconds;
    while (now() < until) {
        // The title is matched as an anchored regular expression; only the first window id printed
        // is kept.
        std::string out = commandOutput("xdotool search --name '^Corvalis v1.0$' 2>/dev/null");
        if (!out.empty()) {
            run.window = out.substr(0, out.find('\n'));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool pressKey(const DemoRun &run, const std::string &keyName) {
    // Uses the id stored by waitForWindow; --sync waits until focus has moved before the key is
    // sent, and success means xdotool exited with 0.
    std::string cmd = "xdotool windowfocus --sync " + run.window + " key " + keyName + " 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

Picture screenshot(const DemoRun &run, double timeoutSeconds) {
    std::string path = run.ramDir + "/screenshot.ppm";
    // Removing an earlier screenshot keeps a stale file from being taken as the new one.
    fs::remove(path);
    pressKey(run, "s");
    double until = now() + timeoutSeconds;
    while (now() < until) {
        std::error_code ec;
        // Waiting for the full size avoids reading a half-written file; 921615 is 640×480×3 =
        // 921600 pixel bytes plus a 15-byte header like "P6\n640 480\n255\n".
        if (fs::exists(path, ec) && fs::file_size(path, ec) == 921615) return readPicture(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Picture{};
}

int waitForExit(DemoRun &run, double timeoutSeconds) {
    double until = now() + timeoutSeconds;
    while (run.pid > 0) {
        int status = 0;
        pid_t r = waitpid(run.pid, &status, WNOHANG);
        if (r == run.pid) {
            run.pid = -1;
            // A normal exit returns its code; a death by signal returns 128 plus the signal
            // number, e.g. 137 for SIGKILL.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (now() > until) {
            kill(run.pid, SIGKILL);
            // The blocking waitpid reaps the killed child so no zombie stays behind.
            waitpid(run.pid, &status, 0);
            run.pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void cleanUp(DemoRun &run) {
    if (run.pid > 0) {
        kill(run.pid, SIGKILL);
        int status;
        waitpid(run.pid, &status, 0);
        run.pid = -1;
    }
    std::error_code ec;
    // The error code keeps missing or empty folder paths from throwing; runDir is left in place.
    fs::remove_all(run.ramDir, ec);
    fs::remove_all(run.portDir, ec);
}

pid_t runPlayer(const DemoRun &run) {
    std::string mark = "CORVALIS_PORTS=" + run.portDir;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::string pid = entry.path().filename().string();
        // Skips entries of /proc that are not process ids, such as "self".
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // comm holds the command name followed by a newline.
        if (fileText("/proc/" + pid + "/comm") != "sdlmusicplayer\n") continue;
        // environ is a list of zero-terminated entries.
        std::string env = std::string(1, '\0') + fileText("/proc/" + pid + "/environ");
        // Surrounding the mark with NULs makes it match a whole entry only, so a port folder whose
        // path merely begins with this one does not count.
        if (env.find(std::string(1, '\0') + mark + std::string(1, '\0')) != std::string::npos)
            return pid_t(std::stol(pid));
    }
    return -1;
}
