// The time of day the demo clock reads: the platform's monotonic seconds and microseconds, or a
// virtual clock that tests and frame-exact capture set by hand.
#pragma once

struct TimeOfDay {
    long sec;   // whole seconds
    long usec;  // 0 … 999999
};

// The current moment: the platform's clock (hostMicroseconds), or the virtual clock while it is
// in use.
TimeOfDay timeOfDay();

// The platform's own clock, in microseconds, never going back: CLOCK_MONOTONIC on the desktop;
// on the web the music's audio clock (the moment of the song now heard) once it runs, so that
// the picture follows the sound on any machine, and the page's clock before.
long long hostMicroseconds();

// Switches every later timeOfDay() to the virtual clock (true) or back to the real one.
void useVirtualClock(bool on);

// Sets the virtual clock; usec may be any value and is carried into seconds.
void setVirtualTime(long sec, long usec);

// Moves the virtual clock forward by the given microseconds.
void advanceVirtualTime(long usec);

// Sleeps the calling thread for the given microseconds of real time.
void sleepMicroseconds(long usec);
