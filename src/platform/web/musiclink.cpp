// The web's music link, silent for now, as --no-music is on the desktop: the song counts as
// playing from start-up, there is no player to tell anything (the show sends it nothing), and
// the way out ends the show on the page and leaves full screen.
#include "platform/musiclink.h"

#include "platform/web/page.h"
#include "shell/democlock.h"

std::atomic<int16_t> playingSong{0};

void startMusic() {
    // The show starts at once, as on the player's report that the song sounds.
    getTimeWithStatus(clockReset);
    playingSong.store(1, std::memory_order_relaxed);
}

void setMusicWanted(bool) {}

bool playingWithoutMusic() { return true; }

void leaveShow() { endShowOnPage("The show is over. Reload the page to play it again."); }

void sendToPlayer(int32_t, const char *) {}

bool playerAnswered(int32_t *, std::string *) { return false; }

bool playerSilent() { return true; }

SeekReport lastSeekReport() { return SeekReport{}; }
