// The shared run of the music side against the real player.
#include "player_run.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/desktop/ports.h"
#include "platform/desktop/process.h"
#include "platform/time.h"
#include "testfiles.h"

namespace fs = std::filesystem;

int PlayerRunTest::exitStatus = -1;

namespace {
void recordExit(int status) { PlayerRunTest::exitStatus = status; }
}  // namespace

// Each test gets three fresh temporary folders, and `audio` lives in `ram`; TearDown removes all
// three and undoes the environment, port folder and exit hook set here.
void PlayerRunTest::SetUp() {
    run = makeTempDir();
    ram = makeTempDir();
    ports = makeTempDir();
    audio = ram + "/played.f32";
    // The status is static and shared by all tests, so it is reset here; -1 means no exit has been
    // recorded yet.
    exitStatus = -1;
    fs::create_directory_symlink(fs::path(CORVALIS_RUN_DIR) / "MusicPlayer", fs::path(run) / "MusicPlayer");
    fs::create_directory_symlink(fs::path(CORVALIS_SOURCE_DIR) / "data" / "msx", fs::path(run) / "msx");
    // SDL's disk driver writes what the player plays to `audio`, which `readFloats` reads back.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    usePortDirectory(ports);
    useVirtualClock(false);
    setExitHook(recordExit);
}

void PlayerRunTest::TearDown() {
    setExitHook(nullptr);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    usePortDirectory("");
    for (const auto &d : {run, ram, ports}) removeTree(d);
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<float> readFloats(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A trailing part shorter than one float is dropped, so 10 bytes give 2 floats; a missing or
    // empty file gives an empty vector.
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}
