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

// Sends the command to the player and waits at most answerWaitMs for its answer. The answer's
// command, or −1 when there was no player or no answer in time.
int32_t tellPlayer(int32_t command);

// tellPlayer for a command with a text (the seek): the answer's text goes to *answer.
int32_t tellPlayerText(int32_t command, const char *text, std::string *answer);

// True when the last command found no player or went unanswered: the way out then treats the
// player as gone and does not wait for it again. The next answer clears it.
bool playerSilent();

// The player's latest report 0 that followed a seek: the moment it named and when it came.
struct SeekReport {
    long count = 0;        // how many such reports have come
    long showMs = -1;      // the show's moment the player went to
    long long atUs = 0;    // the time of day it came, in microseconds
};
SeekReport lastSeekReport();
