// The music following the show. The show goes to a new moment at once (seek.h) and never
// waits for the sound; the player is told to go where the show will be when the new sound is
// heard: the show's moment, the audio offset, and the time the player takes from a seek to its
// sound, learnt from its reports. When the report of the new sound shows the music landed
// further from the picture than landingToleranceMs, it is sent once more. A player that does
// not answer is not asked again until it speaks; the music then goes to where the show stands.
#pragma once

#include <cstdint>
#include <string>

// How far from the picture the music may land before it is sent again, in milliseconds.
constexpr long landingToleranceMs = 30;

// What the player is first taken to need from a seek command to its sound, in milliseconds:
// sdlmusicplayer's, about one and a half buffers of 1024 frames at 48 kHz (the next buffer it
// fills, then the one the device holds ahead of what it plays).
constexpr long firstSeekLatencyMs = 32;

// Seeks the show to `target` (centiseconds) and sends the music after it. While paused the show
// stays paused, and the music goes on from the new place at the resume.
void seekWithMusic(int32_t target);

// Sends the music to the moment the show stands at (a seek made without the music, --start).
void followShowWithMusic();

// The text of the seek command that leaves now, "seek MS": the song's moment in milliseconds
// where the show will be when the player's sound of it is heard. Called by the player queue.
std::string seekTextNow();

// The player's answer to the seek sent last ("at MS SONGMS"), or −1 for none.
void seekAnswered(int32_t answer, const std::string &text);

// Looks for the report of the last seek's sound (and learns from it), and sends the music
// again where it landed too far off or where a silent player spoke again. Called by the queue.
void followMusic();

// --start: the moment (centiseconds) the show goes to as soon as the song plays.
void setStartMoment(int32_t moment);

// Called by the frame handler once the song plays and before any step has run: with a start
// moment set, runs the show up to it (drawing only the last step), sends the music there and
// returns true; false when there is none (or once it is done).
bool startFromMoment();

// True from a seek's leaving until the report of its sound (for the overlay).
bool musicFollowing();

// The song's position the player last named, in milliseconds (−1 before any seek).
long lastSongPositionMs();

// What the player was found to take from a seek to its sound, in milliseconds.
long seekLatencyMs();

// Forgets every seek on its way and what was learnt (the music link starts anew).
void forgetMusicSeeks();
