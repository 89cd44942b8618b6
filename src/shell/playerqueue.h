// The show's requests to the player, in the order the keys made them, handed to the music link
// one at a time and never waited for: pause and resume (Space) and seeks (the music goes to
// the moment the show stands at when the seek leaves). Requests the player has not yet been
// sent collapse: seeks in a row into one, a pause and the resume after it into none.
#pragma once

enum class PlayerRequest : signed char { pauseResume, seek };

// Queues the request and sends it at once when nothing is on its way to the player.
void queueForPlayer(PlayerRequest request);

// Takes the outcome of the request on its way, sends the next one, and follows the music's
// landing after a seek. Called with every frame and on the window's tick, so that it also runs
// while the show is paused.
void lookAfterPlayer();

// The interval of that tick.
constexpr unsigned playerTickMs = 20;

// True while any request is queued or on its way.
bool playerRequestsPending();

// Forgets every request (the music link starts anew).
void forgetPlayerRequests();
