// Telling a long catch-up: a show that fell far behind (a stopped process, a suspended machine)
// replays every step it missed, a budget's worth per presentation; when that takes long
// enough to be seen, one line on stderr says so, and another when the show is exact again.
#pragma once

#include <cstdint>

// A catch-up longer than this (real time) is told on stderr.
constexpr long catchUpToldAfterMs = 250;

// Called after each presentation's steps with how many steps the show is still behind.
void followCatchUp(int32_t behind);

// How many steps the show was behind at its last presentation (0: exact), for the overlay.
int32_t stepsStillBehind();
