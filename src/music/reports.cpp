// The player's reports and what the show keeps of them.
#include "music/reports.h"

#include <atomic>
#include <mutex>

namespace {
struct Report {
    int32_t command;
    int16_t flag;  // the song-playing flag after this report
};

// The player's reports; every other command is only answered.
constexpr Report reports[] = {
    {commandSongPlays, 1},
    {commandSongLoading, 0},
    {commandSongStopped, 0},
};

std::mutex lock;
SeekReport seekReport;
bool songStartDue = false;
long long songStartUs = 0;
std::atomic<long> spoke{0};
}  // namespace

std::atomic<int16_t> playingSong{0};

int16_t flagAfter(int32_t command, int16_t current) {
    for (const Report &r : reports)
        if (r.command == command) return r.flag;
    return current;
}

void takeReport(const MusicMessage &m, long long heardUs) {
    if (m.command != commandQuit) spoke.fetch_add(1);
    if (m.command == commandSongPlays) {
        const long ms = seekTextMs(m.text, sizeof m.text);
        std::lock_guard<std::mutex> hold(lock);
        if (ms >= 0) {
            seekReport.count++;
            seekReport.showMs = ms;
            seekReport.atUs = heardUs;
        } else {
            songStartDue = true;
            songStartUs = heardUs;
        }
    }
    // Last: the main task that sees the flag finds the start's moment already kept.
    playingSong.store(flagAfter(m.command, playingSong.load(std::memory_order_relaxed)), std::memory_order_release);
}

SeekReport lastSeekReport() {
    std::lock_guard<std::mutex> hold(lock);
    return seekReport;
}

bool takeSongStart(long long *heardUs) {
    std::lock_guard<std::mutex> hold(lock);
    if (!songStartDue) return false;
    songStartDue = false;
    *heardUs = songStartUs;
    return true;
}

void forgetSongStart() {
    std::lock_guard<std::mutex> hold(lock);
    songStartDue = false;
}

long playerSpoke() { return spoke.load(); }
