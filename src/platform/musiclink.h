// The music link, as each platform gives it: the song-playing flag the player's reports set,
// the commands the show sends the player, and the way out. This is all the show asks of a
// platform's music; the desktop's link is a listener task, message ports and a player
// process (platform/desktop/musiclink.cpp, music/); the web's is an AudioWorklet behind a
// MessagePort (platform/web/). The records and commands are the same on both: music/message.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Non-zero while the song plays. One writer (whatever takes the player's reports), read by the
// main task once per frame and on the way out; a single 16-bit store and load, no lock.
extern std::atomic<int16_t> playingSong;

// Start-up, on the main task once the window exists: starts the player and whatever takes its
// reports. With the music turned off (setMusicWanted) it starts none of them, and the song
// counts as playing from now on, as if the player's first report had just come.
void startMusic();

// Turns the music on (the default) or off (--no-music) for the next startMusic.
void setMusicWanted(bool on);

// True when the last startMusic played without music: there is no player to tell anything.
bool playingWithoutMusic();

// The way out (Escape and the platform's own ways): stops the player while the song plays,
// ends the rest of the link and ends the show.
void leaveShow();

// Hands the command (with its text, "" for none) to the player and returns at once: the link
// sends it and waits for the answer on its own, at most answerWaitMs, so that no key ever
// holds the frame loop. One command at a time: the next only once playerAnswered has given
// this one's outcome.
void sendToPlayer(int32_t command, const char *text);

// The outcome of the command sent last, once it is known, and only once: true with the
// answer's command (−1: no player, or no answer in time) and its text; false while the command
// is still on its way, or when there is none.
bool playerAnswered(int32_t *command, std::string *text);

// True when the last command found no player or went unanswered and nothing has come from the
// player since: the show then sends it nothing it can do without, and the way out does not
// wait for it. An answer, or any report from the player, ends the silence.
bool playerSilent();

// The moment the song began to sound, once after each report that says so (report 0 without a
// seek): true with the time of day it was heard. The show's clock counts from there.
bool takeSongStart(long long *heardUs);

// The player's latest report 0 that followed a seek: the moment it named and when it was heard.
struct SeekReport {
    long count = 0;        // how many such reports have come
    long showMs = -1;      // the show's moment the player went to
    long long atUs = 0;    // the time of day it came, in microseconds
};
SeekReport lastSeekReport();
