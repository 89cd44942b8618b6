// The demo's music side run in the test process against the real player, which writes what it
// plays to a file through SDL's disk driver: the run folder, the environment and the way out
// that pause and seek tests share, and reading back what was played.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh run folder with links to the player and the song, SDL's disk driver writing to
// `audio`, a port folder of its own, and the way out recorded instead of ending the process.
struct PlayerRunTest : ::testing::Test {
    std::string run, ram, ports, audio;
    void SetUp() override;
    void TearDown() override;
    // The status the way out ended with (−1 while it has not).
    static int exitStatus;
};

// Monotonic seconds.
double monotonicSeconds();

// Stereo float samples as SDL's disk driver wrote them.
std::vector<float> readFloats(const std::string &path);
