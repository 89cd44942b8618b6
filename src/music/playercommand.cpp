// The task that sends the show's commands to the player, and the silence of a player that does
// not answer. The main task hands over one command at a time and takes its outcome later.
#include "music/playercommand.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "music/reports.h"
#include "platform/desktop/tasks.h"

namespace {
// Shared by the main task and the sending task. Made once and never freed, so that a task cut
// loose at the way out can never touch a destroyed one.
struct Outbox {
    std::mutex lock;
    std::condition_variable wake;      // the sending task: a command, or the end
    std::condition_variable finished;  // the way out: the command on its way has its outcome
    bool waiting = false;   // a command waits for the sending task
    bool sending = false;   // the sending task has it on the wire
    bool outcome = false;   // its outcome is in, not yet taken
    bool end = false;       // the sending task leaves
    int32_t command = 0;
    std::string text;
    int32_t answer = -1;
    std::string answerText;
    bool silent = false;       // the last command got no answer ...
    long spokeAtSilence = 0;   // ... and the player had spoken this often by then
};

Outbox &outbox() {
    static Outbox *o = new Outbox;
    return *o;
}

Task *sender = nullptr;      // main task only

// Sends one command and keeps its outcome; the answer's silence or its end.
void deliver(Outbox &o, int32_t command, const std::string &text) {
    std::string answerText;
    const int32_t answer = SendTextWithin(playerPortName, command, text.c_str(), answerWaitMs, &answerText);
    std::lock_guard<std::mutex> hold(o.lock);
    o.answer = answer;
    o.answerText = answerText;
    o.outcome = true;
    o.sending = false;
    o.silent = answer == -1;
    if (o.silent) o.spokeAtSilence = playerSpoke();
    o.finished.notify_all();
}

// The sending task: one command at a time until told to end, then parked for DeleteTask.
void sendCommands() {
    Outbox &o = outbox();
    for (;;) {
        int32_t command;
        std::string text;
        {
            std::unique_lock<std::mutex> hold(o.lock);
            o.wake.wait(hold, [&o] { return o.waiting || o.end; });
            if (o.end) break;
            command = o.command;
            text = o.text;
            o.waiting = false;
            o.sending = true;
        }
        deliver(o, command, text);
    }
    Wait(0);
}
}  // namespace

void sendToPlayer(int32_t command, const char *text) {
    Outbox &o = outbox();
    {
        std::lock_guard<std::mutex> hold(o.lock);
        o.command = command;
        o.text = text ? text : "";
        o.outcome = false;
        o.waiting = true;
    }
    if (!sender) sender = CreateTask("playercommand_task", 0, sendCommands, 2000, 0);
    if (sender) {
        o.wake.notify_one();
        return;
    }
    // No task to send it (no threads left): sent from here, still bounded.
    {
        std::lock_guard<std::mutex> hold(o.lock);
        o.waiting = false;
        o.sending = true;
    }
    deliver(o, command, text ? text : "");
}

bool playerAnswered(int32_t *command, std::string *text) {
    Outbox &o = outbox();
    std::lock_guard<std::mutex> hold(o.lock);
    if (!o.outcome) return false;
    o.outcome = false;
    *command = o.answer;
    *text = o.answerText;
    return true;
}

bool playerSilent() {
    Outbox &o = outbox();
    std::lock_guard<std::mutex> hold(o.lock);
    return o.silent && playerSpoke() == o.spokeAtSilence;
}

bool waitForPlayerCommand(long ms) {
    Outbox &o = outbox();
    std::unique_lock<std::mutex> hold(o.lock);
    return o.finished.wait_for(hold, std::chrono::milliseconds(ms), [&o] { return !o.waiting && !o.sending; });
}

void endPlayerCommands() {
    if (!sender) return;
    Outbox &o = outbox();
    {
        std::lock_guard<std::mutex> hold(o.lock);
        o.end = true;
        o.waiting = false;
    }
    o.wake.notify_one();
    DeleteTask(sender);
    sender = nullptr;
    std::lock_guard<std::mutex> hold(o.lock);
    o.end = false;
}

void forgetPlayerSilence() {
    Outbox &o = outbox();
    std::lock_guard<std::mutex> hold(o.lock);
    o.silent = false;
    o.outcome = false;
}
