// The record's texts, read the same way by every side of the music link.
#include <cstring>

#include "music/message.h"

long seekTextMs(const char *text, size_t size) {
    const size_t n = strnlen(text, size);
    if (n < 6 || n > 16 || std::strncmp(text, "seek ", 5) != 0) return -1;
    long ms = 0;
    for (size_t i = 5; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        ms = ms * 10 + (text[i] - '0');
    }
    return ms;
}
