// The show run through the recording GL.
#include "showrun.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "effects/scrolltexts.h"
#include "music/listener.h"
#include "platform/random.h"
#include "platform/time.h"
#include "shell/democlock.h"
#include "shell/startup.h"
#include "shell/timeline.h"

namespace {
// Seconds of the virtual clock at the song's start; the demo clock counts from its reset.
constexpr long clockBase = 1000;

// Start-up's progress line goes nowhere: the tour's command says what it does itself.
void quietly(void (*step)()) {
    std::fflush(stderr);
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    step();
    std::fflush(stderr);
    if (saved >= 0) dup2(saved, 2);
    if (saved >= 0) close(saved);
    if (null >= 0) close(null);
}

bool inSlot(GLuint name, const TiledTexture &slot) {
    return slot.first != 0 && name >= slot.first && name < slot.first + GLuint(slot.tilesAcross * slot.tilesDown);
}

// What the frame just recorded drew. Each star's alpha is its fade times 0.5 + 0.25 sin(…), and 500 stars a degree apart reach the
// sine's top, so the largest alpha is three quarters of the fade. The scrollers are the font
// quads about 5 units in front of the viewer (the wheel and the credits texts lie beyond 20).
DrawnSample summarise(int time, const std::vector<recgl::Quad> &quads, const ShowRun &run) {
    DrawnSample d{time, 0, 0, 0, 0, false, false};
    bool helix = false, flat = false;
    for (const recgl::Quad &q : quads) {
        if (inSlot(q.texture, run.textures[slotTitle])) d.title = std::max(d.title, q.color[3]);
        if (isStarSprite(q)) d.stars = std::max(d.stars, q.color[3] / 0.75f);
        if (q.texture == run.textures[slotOverlay1].first) d.overlay1 = true;
        if (q.texture == run.textures[slotOverlay2].first) d.overlay2 = true;
        if (q.v[0].s == 0.375f && q.v[0].t == 0 && q.v[1].s == 0.5f && q.v[0].ex == -10) d.flash = q.color[3];
        if (q.texture == run.textures[slotFont].first) {
            Eye e = eyeCentre(q);
            if (e.z > -7.5 && e.z < -2.5) (e.z == -5 ? flat : helix) = true;
        }
    }
    d.scroller = helix ? 1 : flat ? 2 : 0;
    return d;
}
}  // namespace

bool isStarSprite(const recgl::Quad &q) {
    // Quads drawn later without a normal of their own (the credits' picture) keep the last
    // star's, so the sprite's shape decides too.
    return q.normal[0] == 1 && q.v[0].x == 0 && q.v[0].y == -0.25f && q.v[0].z == -0.25f;
}

char glyphOf(const recgl::Quad &q) {
    float s = std::min({q.v[0].s, q.v[1].s, q.v[2].s, q.v[3].s});
    float t = std::min({q.v[0].t, q.v[1].t, q.v[2].t, q.v[3].t});
    int column = int(std::lround(s / 0.0625)), row = int(std::lround(t / 0.0625));
    return char(32 + row * 16 + column);
}

Eye eyeCentre(const recgl::Quad &q) {
    Eye e{0, 0, 0};
    for (const recgl::Vertex &v : q.v) {
        e.x += v.ex / 4.0;
        e.y += v.ey / 4.0;
        e.z += v.ez / 4.0;
    }
    return e;
}

bool runShow(const std::string &dataFolder, int lastTime, const std::vector<int> &keep, ShowRun *run) {
    recgl::reset();
    recgl::setRecording(false);
    seedRandom(1);
    // Start-up finds the pictures below the working directory, as the show does.
    std::error_code ec;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    std::filesystem::current_path(dataFolder, ec);
    if (ec) {
        std::fprintf(stderr, "corvalis_tourgen: no data folder %s\n", dataFolder.c_str());
        return false;
    }
    quietly(initShowState);
    std::filesystem::current_path(back, ec);
    scrollText = defaultScroller;  // as init does after start-up
    for (int slot = 0; slot < textureSlots; ++slot) {
        run->textures[slot] = texture[slot];
        if (texture[slot].first == 0) {
            std::fprintf(stderr, "corvalis_tourgen: picture %d of the texture table did not load from %s\n", slot,
                         dataFolder.c_str());
            return false;
        }
    }
    std::copy(stars, stars + starCount, run->stars);

    // The song starts at time 0, as a capture has it: the timeline plays from its first step.
    useVirtualClock(true);
    setVirtualTime(clockBase, 0);
    getTimeWithStatus(clockReset);
    playingSong.store(1, std::memory_order_relaxed);
    for (int t = 0; t <= lastTime; ++t) {
        const bool whole = std::find(keep.begin(), keep.end(), t) != keep.end();
        const bool sampled = t % drawnSampleStep == 0;
        recgl::setRecording(whole || sampled);
        setVirtualTime(clockBase, long(t) * 10000);
        display();
        if (whole || sampled) {
            std::vector<recgl::Quad> quads = recgl::quads();
            if (sampled) run->drawn.push_back(summarise(t, quads, *run));
            if (whole) {
                run->frames[t] = RecordedFrame{std::move(quads), recgl::calls()};
                run->tables[t] = std::vector<Particle>(fireworks, fireworks + particleCount);
            }
            recgl::reset();
            recgl::setRecording(false);
        }
        run->effectAt.push_back(timelineState().effectCounter);
        run->scrollStartAt.push_back(scrollStartTime);
        run->scrollPauseAt.push_back(scrollPauseTime);
        run->lifeOfFirst.push_back(fireworks[0].life);
    }
    useVirtualClock(false);
    playingSong.store(0, std::memory_order_relaxed);
    return true;
}
