// The idle and keyboard callbacks.
#pragma once

// A key with a character: Escape quits, f toggles full screen, s writes a screenshot, Space
// pauses, . and , step one centisecond forward and back (pausing first), i shows or hides the
// information overlay.
void key(unsigned char code);

// A key without a character (platform/window.h), the seeks while the song plays: Left and Right 5 seconds back and
// forward, Up and Down 60 seconds forward and back, Home the start, Page Up and Page Down the
// previous and next moment of the timeline. Every other key does nothing.
void specialKey(int code);

// Key codes the show answers to (case-sensitive).
constexpr unsigned char keyEscape = 27;
constexpr unsigned char keyFullScreen = 'f';
constexpr unsigned char keyScreenshot = 's';
constexpr unsigned char keyStepForward = '.';
constexpr unsigned char keyStepBack = ',';
constexpr unsigned char keyInfo = 'i';

// How far the arrow keys seek, in centiseconds.
constexpr int shortSeek = 500;
constexpr int longSeek = 6000;
