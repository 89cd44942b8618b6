// The listener task: owns "demoport" and turns the player's reports into the song-playing
// flag; answers every message; leaves on the quit command.
#pragma once

#include <atomic>
#include <cstdint>

#include "music/reports.h"
#include "platform/musiclink.h"

struct Task;

// The listener task; nullptr when it could not be created (or before start-up).
extern Task *subtask;

// The interval at which the desktop's main loop looks for Ctrl-C, SIGTERM and ended children.
constexpr unsigned watchIntervalMs = 20;

// The listener task's name and the command line that starts the player.
constexpr const char *subtaskname = "musichandler_subtask";
constexpr const char *playerCommandLine = "run >NIL: MusicPlayer/sdlmusicplayer \"msx/qsm_insomnia.xm\"";

// How far the listener has come: the way out waits for it to leave listenerStarting, so that
// it never deletes a listener that is about to own "demoport".
enum ListenerStage : int { listenerStarting, listenerServing, listenerParked };
extern std::atomic<int> listenerStage;

// Waits up to ms for the listener to serve its port or park; false if it is still starting.
bool waitForListener(long ms);

// Body of the listener task. Creates "demoport" (or says "Unable to create messageport!" and
// parks), serves it until the quit command, deletes it, then parks in Wait(0) until the main
// task deletes the task. Never returns.
void musichandler();
