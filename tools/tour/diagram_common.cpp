// Helpers the diagrams share.
#include "diagrams.h"

// The first centisecond at which the run shows that effect, or −1 if it never does.
int effectStart(const ShowRun &run, int effect) {
    for (size_t t = 0; t < run.effectAt.size(); ++t)
        if (run.effectAt[t] == effect) return int(t);
    return -1;
}

// The reset on both sides keeps earlier calls out of the quads, and the last step leaves recording
// off afterwards.
std::vector<recgl::Quad> quadsOf(void (*draw)(int time, int effectTime), int time, int effectTime) {
    recgl::reset();
    recgl::setRecording(true);
    draw(time, effectTime);
    std::vector<recgl::Quad> quads = recgl::quads();
    recgl::reset();
    recgl::setRecording(false);
    return quads;
}
