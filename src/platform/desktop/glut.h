// freeglut as the desktop's window needs it, for the window itself and for the other programs
// of the project that open one of their own (the capture's hidden window, benchmarks).
#pragma once

// GLUT display mode bits for the show's mode number. Mode 7 (index colour, double, accum)
// cannot be created by freeglut; the show needs a double-buffered RGBA window with a depth
// buffer, which is what every mode becomes.
unsigned glutModeFor(unsigned mode);

// Installs a GLUT error handler that reports window failures in one line on stderr and
// ends the program with status 1 (freeglut would otherwise exit by itself, unexplained).
void installGlutErrorHandlers();

// Reports a window that could not be created and ends the program with status 1.
void windowFailed(const char *what);
