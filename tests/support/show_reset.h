// The show's own variables as start-up leaves them, for tests and benchmarks that run its steps
// without the program's start-up: no GL, no textures, no clock.
#pragma once

// Seeds the random sequence, clears the sparks, places the stars, zeroes the timeline, the
// scrollers and the credits, and forgets every step and snapshot.
void resetShowVariables();
