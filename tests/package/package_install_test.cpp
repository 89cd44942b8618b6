// The package installed as users install it: with dpkg -i when the tests run as root (CI, and
// only when no corvalis package is installed already), else unpacked with dpkg -x into a
// folder. Run from another folder it tells its version, captures a second of the show from its
// installed data, plays with the music of its installed player and full screen without music;
// then it is removed, leaving nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "package_build.h"
#include "program_run.h"
#include "capture/png.h"

namespace fs = std::filesystem;

namespace {

// dpkg's lock may be held for a while by another apt or dpkg on the machine: wait for it.
ShellResult dpkgWhenFree(const std::string &command) {
    double until = now() + 300;
    for (;;) {
        ShellResult r = shell("DEBIAN_FRONTEND=noninteractive " + command);
        if (r.status == 0 || r.err.find("lock") == std::string::npos || now() > until) return r;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
}

bool corvalisInstalled() {
    return shell("dpkg-query -W -f='${Status}' corvalis").out.find(" installed") != std::string::npos;
}

struct InstalledPackage : ::testing::Test {
    bool withDpkg = false;     // installed with dpkg -i into the system
    std::string root;          // "" then; else the folder it was unpacked into
    std::string elsewhere = freshFolder("corvalis-cwd-");
    std::vector<PackageEntry> entries;

    void SetUp() override {
        const BuiltPackage &p = builtPackage();
        ASSERT_FALSE(p.deb.empty()) << p.log;
        entries = packageEntries(p.deb);
        if (geteuid() == 0 && !corvalisInstalled()) {
            ShellResult r = dpkgWhenFree("dpkg -i '" + p.deb + "'");
            withDpkg = r.status == 0;
            ASSERT_EQ(r.status, 0) << r.out << r.err;
        } else {
            root = freshFolder("corvalis-root-");
            ShellResult r = shell("dpkg -x '" + p.deb + "' '" + root + "'");
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(elsewhere, ec);
        if (!withDpkg) {
            fs::remove_all(root, ec);  // an unpacked package is only its folder
            return;
        }
        ShellResult r = dpkgWhenFree("dpkg --purge corvalis");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(corvalisInstalled());
        // No file of the package is left, nor any folder of its own, nor dpkg's record of it.
        for (const PackageEntry &e : entries) {
            if (e.mode[0] == 'd' && e.path.find("corvalis") == std::string::npos) continue;  // shared folders
            EXPECT_FALSE(fs::exists(fs::symlink_status(e.path))) << e.path << " is left behind";
        }
        EXPECT_FALSE(fs::exists("/var/lib/dpkg/info/corvalis.list"));
    }

    std::string program() const { return root + "/usr/games/corvalis"; }
};

TEST_F(InstalledPackage, RunFromAnotherFolderItTellsItsVersionAndCapturesASecondFromItsData) {
    ProgramResult version = runProgram(program(), {"--version"}, elsewhere);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(std::string("corvalis ") + CORVALIS_VERSION + "\n", 0), 0u) << version.out;

    ProgramResult capture = runProgram(program(), {"--capture", "frames", "--to", "1"}, elsewhere, {}, {}, 300);
    ASSERT_EQ(capture.status, 0) << capture.err;
    EXPECT_EQ(capture.err.find("Can't"), std::string::npos) << capture.err;
    for (int frame : {0, 49}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", frame);
        EXPECT_TRUE(fs::is_regular_file(elsewhere + name)) << name;
    }
    EXPECT_FALSE(fs::exists(elsewhere + "/frames/frame-000050.png")) << "one second at 50 frames a second";
    EXPECT_GT(fs::file_size(elsewhere + "/frames/song.wav"), 48000u * 4) << "a second of 16-bit stereo";
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(elsewhere + "/frames/frame-000000.png", &rgb, &w, &h));
    double sum = 0;
    for (unsigned char c : rgb) sum += c;
    EXPECT_GT(sum / double(rgb.size()), 30.0) << "the title picture, read from the installed data";
}

// The window's size as xdotool gives it ("1280x1024"), waiting up to the timeout for want.
std::string windowSizeBecomes(const DemoRun &run, const std::string &want, double timeoutSeconds) {
    double until = now() + timeoutSeconds;
    std::string size;
    for (;;) {
        size = commandOutput("xdotool getwindowgeometry " + run.window + " | sed -n 's/ *Geometry: //p'");
        while (!size.empty() && size.back() == '\n') size.pop_back();
        if (size == want || now() > until) return size;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The processes the demo has started, from /proc.
std::string childrenOf(pid_t pid) {
    return commandOutput("cat /proc/" + std::to_string(pid) + "/task/*/children 2>/dev/null");
}

double meanDifference(const Picture &a, const Picture &b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// Whether the window leaves the installed title picture within a minute (the title fades out
// from its fourth second once the show runs), by a mean difference of 20 per channel.
bool titleLeaves(const DemoRun &run, const std::string &root) {
    Picture title = readPicture(root + "/usr/share/games/corvalis/gfx/veldoran_dpdp7.pbm");
    if (title.width != 640) return false;
    for (double until = now() + 60; now() < until;) {
        Picture shot = screenshot(run);
        if (shot.width != 640) return false;
        if (meanDifference(shot, title) >= 20) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

// The player the package installs, reached through its link: started by the program, it loads
// the song and reports it heard (SDL's dummy driver stands for a sound card), so the show leaves
// its title picture; Escape ends both.
TEST_F(InstalledPackage, StartsItsInstalledMusicPlayerWhoseSongStartsTheShow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display (./test.sh starts Xvfb)";
    DemoRun run = startDemoWith(program(), {"--no-vsync"}, elsewhere);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(waitForWindow(run, 15)) << fileText(run.errPath);

    // The title stays until the song is heard, and fades out from its fourth second.
    EXPECT_TRUE(titleLeaves(run, root)) << "the song never started the show: " << fileText(run.errPath);

    // The player running is the installed one.
    const std::string installedPlayer = root + "/usr/lib/games/corvalis/sdlmusicplayer";
    std::string player;
    std::istringstream children(childrenOf(run.pid));
    for (std::string pid; player.empty() && children >> pid;) {
        std::error_code ec;
        if (fs::read_symlink("/proc/" + pid + "/exe", ec) == installedPlayer) player = "/proc/" + pid;
    }
    EXPECT_FALSE(player.empty()) << "no child runs " << installedPlayer << ": " << childrenOf(run.pid);

    pressKey(run, "Escape");
    EXPECT_EQ(waitForExit(run, 15), 0) << fileText(run.errPath);
    for (double gone = now() + 10; !player.empty() && fs::exists(player) && now() < gone;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(player.empty() || !fs::exists(player)) << "the player outlived the show";
    cleanUp(run);
}

TEST_F(InstalledPackage, PlaysFullScreenWithoutMusicAndEndsCleanlyOnSigterm) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display (./test.sh starts Xvfb)";
    std::string screen = commandOutput("xdotool getdisplaygeometry");
    ASSERT_NE(screen.find(' '), std::string::npos) << screen;
    screen = screen.substr(0, screen.find('\n'));
    screen[screen.find(' ')] = 'x';

    DemoRun run = startDemoWith(program(), {"--fullscreen", "--no-music"}, elsewhere);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(waitForWindow(run, 15)) << fileText(run.errPath);
    EXPECT_EQ(windowSizeBecomes(run, screen, 10), screen) << "full screen from the start";

    // Without a player the title would stay; without music the show goes on past it (the
    // title fades out from 4 s on).
    EXPECT_TRUE(titleLeaves(run, root)) << "the show never left its title picture";
    EXPECT_EQ(childrenOf(run.pid), "") << "no player was started";
    EXPECT_TRUE(fs::is_empty(run.portDir)) << "no port was made";
    EXPECT_EQ(fileText(run.errPath).find("Loading song"), std::string::npos);

    pressKey(run, "f");
    EXPECT_EQ(windowSizeBecomes(run, "640x480", 10), "640x480") << "the first f returns to the window";

    kill(run.pid, SIGTERM);
    EXPECT_EQ(waitForExit(run, 10), 0) << fileText(run.errPath);
    EXPECT_TRUE(fs::is_empty(run.portDir));
    cleanUp(run);
}

}  // namespace
