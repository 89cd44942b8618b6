// The desktop's clock: CLOCK_MONOTONIC, which a change of the system's time never moves.
#include <ctime>

#include "platform/time.h"

long long hostMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}
