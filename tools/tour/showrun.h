// One run of the real show for the tour's diagrams: start-up's own initialisation, then the
// timeline's display callback once per centisecond of the demo clock from the song's start,
// as on a machine that draws every centisecond, all through the recording GL on the virtual
// clock. What the diagrams need is kept on the way: the start-up tables, the timeline's state
// after every step, a summary of what was drawn every few steps, whole frames and particle
// tables at chosen moments.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "effects/fireworks.h"
#include "effects/stars.h"
#include "image/texture.h"
#include "recording_gl.h"

// Every this many centiseconds the run records a frame whole to see what it drew.
constexpr int drawnSampleStep = 25;

// What one frame drew, as far as the timeline diagram tells it.
struct DrawnSample {
    int time;
    float title;   // the title picture's alpha, 0 when it was not drawn
    float stars;   // the star field's fade, 0 when it was not drawn
    int scroller;  // 0 none, 1 the sine-wave scroller, 2 the flat one
    float flash;   // a flash quad's alpha, 0 when none
    bool overlay1, overlay2;
};

struct RecordedFrame {
    std::vector<recgl::Quad> quads;
    std::vector<recgl::Call> calls;
};

struct ShowRun {
    TiledTexture textures[textureSlots];  // the texture table after start-up
    Star stars[starCount];                // as start-up placed them
    std::vector<int> effectAt;            // the effect number after the step of each centisecond
    std::vector<int> scrollStartAt, scrollPauseAt;
    std::vector<float> lifeOfFirst;       // particle record 0's life after each step
    std::vector<DrawnSample> drawn;       // every drawnSampleStep centiseconds
    std::map<int, RecordedFrame> frames;  // whole frames at the chosen moments
    std::map<int, std::vector<Particle>> tables;  // the particle table after those steps
};

// Runs the show from the song's start up to lastTime, keeping whole frames and particle tables
// at the keep times. dataFolder holds Fonts/ and gfx/. false (one line on stderr) when a
// picture of the texture table cannot be loaded.
bool runShow(const std::string &dataFolder, int lastTime, const std::vector<int> &keep, ShowRun *run);

// Glyph quads of the font atlas read back as the character they show.
char glyphOf(const recgl::Quad &q);

// True for the second sprite of a star, the one in the star's own x = 0 plane: the only quad
// of the show drawn with the normal (1, 0, 0) after setting it.
bool isStarSprite(const recgl::Quad &q);

// The centre of a quad in eye space (x, y, z).
struct Eye {
    double x, y, z;
};
Eye eyeCentre(const recgl::Quad &q);
