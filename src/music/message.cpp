// Sending a MusicMessage over the desktop's ports: SafePutToPort and SendMessage.
#include "music/message.h"

#include <cstring>

#include "platform/desktop/memory.h"
#include "platform/desktop/ports.h"
#include "platform/desktop/tasks.h"

int SafePutToPort(Message *message, const char *portName) {
    Forbid();
    MsgPort *port = FindPort(portName);
    if (port) PutMsg(port, message);
    Permit();
    return port ? 1 : 0;
}

int32_t SendMessage(const char *portName, int32_t command) { return SendMessageWithin(portName, command, -1); }

int32_t SendMessageWithin(const char *portName, int32_t command, long milliseconds) {
    return SendTextWithin(portName, command, "", milliseconds, nullptr);
}

int32_t SendTextWithin(const char *portName, int32_t command, const char *text, long milliseconds,
                       std::string *answerText) {
    MsgPort *replyPort = CreatePort(nullptr, 0);
    if (!replyPort) return -1;
    auto *message = static_cast<MusicMessage *>(AllocMem(sizeof(MusicMessage), MEMF_PUBLIC | MEMF_CLEAR));
    if (!message) {
        DeletePort(replyPort);
        return -1;
    }
    message->command = command;
    std::strncpy(message->text, text, sizeof message->text - 1);
    message->msg.ln_Type = NT_MESSAGE;
    message->msg.mn_Length = sizeof(MusicMessage);
    setReplyPort(&message->msg, replyPort);

    int32_t result = -1;
    if (SafePutToPort(&message->msg, portName) && WaitPortFor(replyPort, milliseconds)) {
        if (auto *answer = reinterpret_cast<MusicMessage *>(GetMsg(replyPort))) {
            result = answer->command;
            if (answerText) answerText->assign(answer->text, strnlen(answer->text, sizeof answer->text));
        }
    }
    setReplyPort(&message->msg, nullptr);
    // The reply port goes first: deleting it ends a conversation still waiting for its answer,
    // so a late answer can no longer be written into the message freed below.
    DeletePort(replyPort);
    FreeMem(message, sizeof(MusicMessage));
    return result;
}
