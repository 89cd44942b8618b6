// The music following a seek. The show's moment is rebuilt at once (seek.h); the player is
// told to go to the song's position for it, and while the song plays the show holds that
// moment until the player reports the new position heard, then sets its clock so that the
// moment and the sound meet there, as the song's first report does at the start. Every wait
// is bounded: a player that does not answer, or cannot seek, never stalls the show.
#pragma once

#include <cstdint>

// How long the player's report is waited for once it has answered the seek command (the answer
// itself is awaited answerWaitMs, as every command's).
constexpr long seekReportMs = 500;

// Seeks the show to `target` (centiseconds) and tells the player. While paused the show stays
// paused, and the music goes on from the new place at the resume.
void seekWithMusic(int32_t target);

// Tells the player of a seek to the moment the show now stands at (`moment`, centiseconds) and,
// while the song plays, starts holding that moment for the player's report. seekWithMusic calls
// it after the show's own seek.
void sendSeekToPlayer(int32_t moment);

// Called by the display callback: true while the show holds its moment for the player's
// report after a seek. When the report comes, or the wait is over, the clock is set and the
// show goes on.
bool holdingForMusic();

// --start: the moment (centiseconds) the show goes to as soon as the song plays.
void setStartMoment(int32_t moment);

// Called by the display callback once the song plays and before any step has run: with a start
// moment set, runs the show up to it (drawing only the last step), sends the music there and
// returns true; false when there is none (or once it is done).
bool startFromMoment();

// True while the show holds its moment for the player's sound (without looking for the
// report: for the overlay).
bool musicHeld();

// The song's position the player last named, in milliseconds (−1 before any seek).
long lastSongPositionMs();
