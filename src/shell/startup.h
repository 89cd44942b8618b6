// Start-up, window and handlers: the program's entry and its wiring into the platform's window.
#pragma once

// The whole program: banner, window, initialisation, callbacks, main loop. Returns only
// if the main loop does.
int demoMain(int argc, char **argv);

// Makes demoMain start the window full screen (--fullscreen); off by default.
void setStartFullScreen(bool on);

// One-time initialisation once the window exists: particles, stars, texture table, fixed GL
// state, listener and player.
void init();

// The part of init that the show's pictures depend on, without the music link: particles,
// stars, texture table, both buffers black, fixed GL state. Capture runs it alone.
void initShowState();

// The picture file of a texture slot (0 … textureSlots − 1), relative to the show's data folder,
// as start-up loads it; nullptr for any other slot. A platform that must fetch the files before
// the show starts (the web) reads this list.
const char *slotPicture(int slot);

// The window title and the start-up banner.
constexpr const char *demoTitle = "Corvalis v1.0";
