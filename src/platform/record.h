// The header every record on a message port begins with, and the record's size: the part of
// the wire format that does not depend on how records travel (sockets on the desktop, a
// MessagePort on the web).
#pragma once

#include <cstddef>
#include <cstdint>

// The standard message header: a list node of 14 bytes, then the reply port and the length.
// Packed, native byte order. The pointer fields mean nothing across processes and travel as
// zero; a message's reply port is kept beside it (setReplyPort), never in the header.
struct __attribute__((packed)) Message {
    uint32_t ln_Succ;
    uint32_t ln_Pred;
    uint8_t ln_Type;
    int8_t ln_Pri;
    uint32_t ln_Name;
    uint32_t mn_ReplyPort;
    uint16_t mn_Length;
};
static_assert(sizeof(Message) == 20, "the message header is 20 bytes");

constexpr uint8_t NT_MESSAGE = 5;

// Every record on the wire is this long, and its mn_Length says so. Ports carry nothing else.
constexpr size_t portRecordSize = 1048;
