// The demo clock: centiseconds since the last reset, the single time base of the show.
#pragma once

// Clock operations selected by getTimeWithStatus's mode.
constexpr int clockReset = 1;   // start counting from 0 now
constexpr int clockPause = 2;   // remember this moment as the pause moment
constexpr int clockResume = 3;  // cut the time since the pause moment out of the count

// Applies the mode (reset, pause, resume, anything else reads) and returns the elapsed
// centiseconds as they stand afterwards, as a read would give them.
int getTimeWithStatus(int mode);

// The elapsed centiseconds; the same as getTimeWithStatus(-1).
int getTime();

// The reset mode as if it had been done at that time of day, in microseconds: the song began to
// sound then, and the clock counts from there whenever the news of it comes.
void resetClockAt(long long us);

// Holds every reading at that value until releaseClock, while one step of the show runs: a
// step sees one moment throughout, as a frame drawn on its own centisecond would. The modes
// (reset, pause, resume) still act on the time of day.
void holdClock(int centiseconds);
void releaseClock();

// Moves the clock so that it reads `centiseconds` now, or, while it is paused (between its
// pause and resume modes), so that it reads that from the resume on: a seek. The shift of
// setClockShiftMs is taken into account: the next reading gives `centiseconds`.
void setClockReading(int centiseconds, bool paused);

// Shifts what the clock reads by ms milliseconds (--audio-offset), for sound that reaches the
// ears later than SDL knows: a read gives the centiseconds from the start moment to the time
// of day less ms, so a positive shift shows the picture later, exact to the millisecond, and
// reads just after a reset are negative. Reset, pause and resume keep recording the real time
// of day. 0, the default, shifts nothing; capture never sets it.
void setClockShiftMs(int ms);

// The shift set by setClockShiftMs, in milliseconds.
int clockShiftMs();
