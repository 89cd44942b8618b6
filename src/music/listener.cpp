// The listener task: "demoport" served on a task of its own, each report taken as it comes.
#include "music/listener.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "music/message.h"
#include "music/reports.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/tasks.h"
#include "platform/time.h"

std::atomic<int> listenerStage{listenerStarting};

bool waitForListener(long ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (listenerStage.load() == listenerStarting) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void musichandler() {
    MsgPort *port = CreatePort(demoPortName, 0);
    if (!port) {
        std::fputs("Unable to create messageport!\n", stderr);
        listenerStage = listenerParked;
        Wait(0);
    }
    listenerStage = listenerServing;
    const uint32_t mask = 1u << port->mp_SigBit;
    bool quit = false;
    while (!quit) {
        Wait(mask);
        // One signal may stand for several messages, or for none: take all there are.
        while (Message *m = GetMsg(port)) {
            auto *music = reinterpret_cast<MusicMessage *>(m);
            int32_t command = music->command;
            const TimeOfDay now = timeOfDay();
            takeReport(*music, now.sec * 1000000LL + now.usec);
            ReplyMsg(m);
            if (command == commandQuit) quit = true;
        }
    }
    // Still before the park: the main task deletes this task only at its next Wait, so the
    // port is gone by then.
    DeletePort(port);
    listenerStage = listenerParked;
    Wait(0);
}
