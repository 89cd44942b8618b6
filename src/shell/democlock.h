// The demo clock: centiseconds since the last reset, the single time base of the show.
#pragma once

// Clock operations selected by getTimeWithStatus's mode.
constexpr int clockReset = 1;   // start counting from 0 now
constexpr int clockPause = 2;   // remember this moment as the pause moment
constexpr int clockResume = 3;  // cut the time since the pause moment out of the count

// Applies the mode (reset, pause, resume, anything else reads) and returns the elapsed
// centiseconds as they stand afterwards.
int getTimeWithStatus(int mode);

// The elapsed centiseconds; the same as getTimeWithStatus(-1).
int getTime();

// Holds every reading at that value until releaseClock, while one step of the show runs: a
// step sees one moment throughout, as a frame drawn on its own centisecond would. The modes
// (reset, pause, resume) still act on the time of day.
void holdClock(int centiseconds);
void releaseClock();

// Moves the clock so that it reads `centiseconds` now, or, while it is paused (between its
// pause and resume modes), so that it reads that from the resume on: a seek.
void setClockReading(int centiseconds, bool paused);
