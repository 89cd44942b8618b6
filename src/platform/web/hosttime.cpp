// The web's clock: the music's audio clock once the page's AudioContext runs (the song's time
// as it is heard now, from the context's output timestamp), else the page's own clock. The
// switch comes while the show still waits on its title for the song, whose clock starts from
// zero anyway.
#include <emscripten/emscripten.h>

#include <cmath>

#include "platform/time.h"

namespace {
// The audio clock in milliseconds, never going back; −1 while no AudioContext runs.
EM_JS(double, pageAudioClockMs, (), {
    const music = window.corvalisMusic;
    return music ? music.heardNowMs() : -1;
});
}  // namespace

long long hostMicroseconds() {
    static bool audio = false;
    static long long lastAudioUs = 0;  // kept while the context stands still or is gone
    const double ms = pageAudioClockMs();
    if (ms >= 0) {
        audio = true;
        lastAudioUs = std::llround(ms * 1000);
    }
    return audio ? lastAudioUs : std::llround(emscripten_get_now() * 1000);
}
