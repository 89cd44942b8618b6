// The queue of the show's requests to the player. Only the main task uses it.
#include "shell/playerqueue.h"

#include <deque>
#include <string>

#include "music/message.h"
#include "platform/musiclink.h"
#include "shell/musicseek.h"

namespace {
std::deque<PlayerRequest> queued;  // not yet sent
bool onItsWay = false;
PlayerRequest sent = PlayerRequest::seek;  // the one on its way

// Takes the outcome of the request on its way, if it is in, then sends the next one.
void pump() {
    int32_t answer = -1;
    std::string text;
    if (onItsWay && playerAnswered(&answer, &text)) {
        onItsWay = false;
        if (sent == PlayerRequest::seek) seekAnswered(answer, text);
    }
    if (onItsWay || queued.empty()) return;
    sent = queued.front();
    queued.pop_front();
    if (sent == PlayerRequest::seek && playerSilent()) {
        // A seek queued before the player fell silent waits, as one made now would, until it
        // speaks again.
        followShowWithMusic();
        pump();
        return;
    }
    onItsWay = true;
    if (sent == PlayerRequest::seek)
        sendToPlayer(commandSeek, seekTextNow().c_str());
    else
        sendToPlayer(commandPauseResume, "");
}
}  // namespace

void queueForPlayer(PlayerRequest request) {
    if (!queued.empty() && queued.back() == request) {
        // A seek not yet sent goes wherever the show stands when it leaves: one is enough. A
        // pause not yet sent and its resume cancel out.
        if (request == PlayerRequest::pauseResume) queued.pop_back();
    } else {
        queued.push_back(request);
    }
    pump();
}

void lookAfterPlayer() {
    pump();
    followMusic();
}

bool playerRequestsPending() { return onItsWay || !queued.empty(); }

void forgetPlayerRequests() {
    queued.clear();
    onItsWay = false;
}
