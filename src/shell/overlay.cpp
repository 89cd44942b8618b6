// The information overlay: its lines and their drawing over the window.
#include "shell/overlay.h"

#include <GL/gl.h>

#include <cstdio>

#include "effects/font.h"
#include "image/texture.h"
#include "platform/frame.h"
#include "platform/musiclink.h"
#include "platform/time.h"
#include "shell/catchup.h"
#include "shell/democlock.h"
#include "shell/musicseek.h"
#include "shell/pause.h"
#include "shell/steps.h"
#include "shell/timeline.h"

namespace {
// Starts hidden; only toggleOverlay flips it, and drawOverlayInWindow draws nothing while it is
// false.
bool shown = false;

// Indexed by the timeline's effect counter, 0 to 8; overlayLines falls back to entry 0 for any
// other number but still prints the number itself.
constexpr const char *effectNames[] = {"title, then the wheel texts to come", "wheel texts", "fireworks",
                                       "sine-wave scroller", "greetings", "credits", "stroke logo",
                                       "first overlay", "closing scroller"};

// Glyph size on the window, in pixels, and the margin around the lines.
constexpr int glyph = 12, margin = 8;

// Presentations and skipped steps over the last whole second.
struct Rates {
    // Below zero until the first presentation, which opens the first one-second window without
    // working out any rate.
    long long secondStartUs = -1;
    long presentations = 0;
    StepCounts stepsAtStart;
    double shownPerSecond = 0, skippedPerSecond = 0;
};
Rates rates;

// Runs on every presentation, even while the overlay is hidden, so the rates are current the
// moment it is shown. Once at least a second has passed, the rates are taken over the real span.
// For example, 51 presentations in 1.02 s give 50 shown a second. Skipped steps are how much run
// minus drawn grew over that span. The presentation that closes a window is counted in the next
// one.
void countPresentation() {
    TimeOfDay t = timeOfDay();
    const long long now = t.sec * 1000000LL + t.usec;
    const StepCounts steps = stepCounts();
    if (rates.secondStartUs < 0 || now - rates.secondStartUs >= 1000000) {
        if (rates.secondStartUs >= 0) {
            const double seconds = (now - rates.secondStartUs) / 1e6;
            rates.shownPerSecond = rates.presentations / seconds;
            rates.skippedPerSecond =
                double((steps.run - steps.drawn) - (rates.stepsAtStart.run - rates.stepsAtStart.drawn)) / seconds;
        }
        rates.secondStartUs = now;
        rates.presentations = 0;
        rates.stepsAtStart = steps;
    }
    rates.presentations++;
}

// Corners go top-left, top-right, bottom-right, bottom-left, each with its texture coordinate; the
// band passes all-zero coordinates because texturing is off for it.
void quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    glTexCoord2f(s0, t0);
    glVertex4f(x0, y0, 0, 1);
    glTexCoord2f(s1, t0);
    glVertex4f(x1, y0, 0, 1);
    glTexCoord2f(s1, t1);
    glVertex4f(x1, y1, 0, 1);
    glTexCoord2f(s0, t1);
    glVertex4f(x0, y1, 0, 1);
}
}  // namespace

void toggleOverlay() { shown = !shown; }
bool overlayShown() { return shown; }

// snprintf cuts any line longer than 95 characters rather than overflowing the buffer.
std::vector<std::string> overlayLines(const OverlayFacts &f) {
    char line[96];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "CLOCK %d CS  %.2f S", f.clock, f.clock / 100.0);
    lines.push_back(line);
    if (!f.playing) {
        lines.push_back("WAITING FOR THE SONG");
    } else {
        const int e = f.effect >= 0 && f.effect <= 8 ? f.effect : 0;
        std::snprintf(line, sizeof line, "EFFECT %d: %s", f.effect, effectNames[e]);
        lines.push_back(line);
    }
    if (f.songMs >= 0) {
        std::snprintf(line, sizeof line, "SONG AT %.2f S WHEN LAST SOUGHT", f.songMs / 1000.0);
        lines.push_back(line);
    }
    std::snprintf(line, sizeof line, "%.0f FRAMES SHOWN, %.0f STEPS SKIPPED A SECOND", f.framesPerSecond,
                  f.skippedPerSecond);
    lines.push_back(line);
    if (f.paused) lines.push_back("PAUSED");
    // A step is one centisecond of the clock, so 250 steps behind reads "2.50 S BEHIND".
    if (f.behind > 0) {
        std::snprintf(line, sizeof line, "CATCHING UP: %.2f S BEHIND", f.behind / 100.0);
        lines.push_back(line);
    }
    if (f.following) lines.push_back("THE MUSIC IS FOLLOWING THE SEEK");
    if (f.audioOffsetMs != 0) {
        std::snprintf(line, sizeof line, "AUDIO OFFSET %+d MS", f.audioOffsetMs);
        lines.push_back(line);
    }
    for (std::string &l : lines)
        for (char &c : l)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');  // the atlas's capitals read best
    return lines;
}

void drawOverlayInWindow(int width, int height) {
    countPresentation();
    // The rates are counted before this check, so hiding the overlay doesn't stall them; a font
    // texture id of 0 means the atlas isn't loaded.
    if (!shown || texture[slotFont].first == 0) return;
    // Before the first step lastShowStep is negative, and the clock line then shows 0.
    const OverlayFacts facts{lastShowStep() >= 0 ? lastShowStep() : 0,
                             timelineState().effectCounter,
                             playingSong.load(std::memory_order_relaxed) != 0,
                             lastSongPositionMs(),
                             rates.shownPerSecond,
                             rates.skippedPerSecond,
                             showPaused(),
                             musicFollowing(),
                             stepsStillBehind(),
                             clockShiftMs()};
    const std::vector<std::string> lines = overlayLines(facts);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped, so y grows downward in window pixels from the top-left corner,
    // matching the row layout below.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // A dark band behind the lines, so they read over any picture.
    size_t longest = 0;
    for (const std::string &l : lines) longest = l.size() > longest ? l.size() : longest;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0.6f);
    // The band's size comes from the longest line and the line count. For example, 40 characters
    // by 5 lines gives 2·8+12·40 = 496 by 2·8+12·5 = 76 pixels.
    quad(0, 0, float(2 * margin + glyph * int(longest)), float(2 * margin + glyph * int(lines.size())), 0, 0, 0, 0);
    glEnd();
    glEnable(GL_TEXTURE_2D);

    glBindTexture(GL_TEXTURE_2D, texture[slotFont].first);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    for (size_t row = 0; row < lines.size(); ++row)
        for (size_t i = 0; i < lines[row].size(); ++i) {
            // Spaces draw no glyph, so the dark band shows through them.
            if (lines[row][i] == ' ') continue;
            // The cast keeps bytes above 127 from turning negative before the atlas lookup.
            const GlyphCell c = glyphCell(static_cast<unsigned char>(lines[row][i]));
            const float x = float(margin + glyph * int(i)), y = float(margin + glyph * int(row));
            quad(x, y, x + glyph, y + glyph, c.s0, c.t0, c.s1, c.t1);
        }
    glEnd();

    // Back as the show had it: its blending, its resting texture, its matrices.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, texture[slotSprites].first);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
