// The show as start-up leaves it, for the benchmarks that run its steps with a GL that costs
// next to nothing.
#pragma once

// The time of day, in seconds on the virtual clock, at which freshBenchShow starts the song.
constexpr long benchSongStart = 1000;

// Every piece of show state fresh, the texture table filled with stand-in names, the GL's
// recording off, the virtual clock at benchSongStart and the song playing from there.
void freshBenchShow();
