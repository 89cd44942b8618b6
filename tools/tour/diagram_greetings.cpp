// The greetings diagram: which band of which picture each plate shows (read from the texture
// coordinates the effect draws with), the wipe seen from above at a moment of the run (plate,
// header, sparks flying at the viewer), and the finished plate swinging away like a door.
#include <cmath>
#include <cstdio>

#include "diagrams.h"
#include "effects/subeffects.h"

namespace {

constexpr ColourRecord white{1, 1, 1, 1};
// Where the tour samples the effect: a plate every segment, the door every 10 cs of one.
constexpr int segmentLength = 379;

void greetings(int time, int effectTime) { drawGreetings(time, effectTime, white); }

bool isPlateTexture(const recgl::Quad &q) {
    return q.texture == texture[slotGreets1].first || q.texture == texture[slotGreets2].first;
}

// The plate being revealed: both near corners at depth 10 and the right edge at x = 6.
bool isRevealed(const recgl::Quad &q) {
    return isPlateTexture(q) && q.v[0].ey == 0.5f && q.v[0].ez == -10 && q.v[1].ez == -10 && q.v[1].ex == 6;
}

// The plate swinging away: its left edge stays at x = −6.
bool isSwinging(const recgl::Quad &q) { return isPlateTexture(q) && q.v[0].ex == -6 && q.v[0].ey == 0.5f; }

bool isHeader(const recgl::Quad &q) { return isPlateTexture(q) && q.v[0].ey == 3; }

}  // namespace

Svg greetingsDiagram(const ShowRun &run, int time) {
    Svg svg = svgStart(760, 420, "The greetings wipe: plates cut from two pictures, wiped in, swung away");
    const int start = effectStart(run, 4);
    clearFireworks();

    // The two pictures' texture squares, with each plate's band where the effect takes it from.
    const Panel pics[2] = {{20, 64, 150, 150, 0, 1, 1, 0}, {190, 64, 150, 150, 0, 1, 1, 0}};
    drawPanel(svg, pics[0], "greets1 (slot 3)");
    drawPanel(svg, pics[1], "greets2 (slot 4)");
    // Plate after plate, until a segment reveals none.
    bool headerShown = false, revealing = true;
    for (int m = 0; revealing && m < 20; ++m) {
        revealing = false;
        for (const recgl::Quad &q : quadsOf(greetings, start + m * segmentLength + 200, m * segmentLength + 200)) {
            if (!isRevealed(q) && !(isHeader(q) && !headerShown)) continue;
            revealing = revealing || isRevealed(q);
            const Panel &p = pics[q.texture == texture[slotGreets1].first ? 0 : 1];
            double t0 = q.v[0].t, t1 = q.v[3].t;
            bool header = isHeader(q);
            rect(svg, p.left, at(p, 0, t0).y, p.width, at(p, 0, t1).y - at(p, 0, t0).y,
                 header ? ink::magenta : ink::cyan, 0.35, ink::background);
            label(svg, {p.left + p.width / 2, (at(p, 0, t0).y + at(p, 0, t1).y) / 2 + 4},
                  header ? "header" : "plate " + std::to_string(m), 10, ink::text, "middle");
            headerShown = headerShown || header;
        }
    }
    label(svg, {20, 232}, "bands of 39 texel rows (t from b × 0.152 to", 10, ink::dim);
    label(svg, {20, 246}, "(b + 1) × 0.152), read from the quads drawn", 10, ink::dim);

    // The moment of the run from above: depth up the panel, x across; the viewer at the bottom.
    const int e = time - start, m = e / segmentLength, q = e - m * segmentLength;
    char caption[96];
    std::snprintf(caption, sizeof caption, "at %.2f s from above: plate %d, %d cs into its wipe", time / 100.0, m, q);
    const Panel above{370, 64, 370, 200, -7, 7, -5, 13};
    drawPanel(svg, above, caption);
    auto frame = run.frames.find(time);
    auto table = run.tables.find(time);
    if (frame != run.frames.end() && table != run.tables.end()) {
        for (const recgl::Quad &quad : frame->second.quads) {
            if (!isRevealed(quad) && !isHeader(quad)) continue;
            // The header lies in the plate's plane; it is drawn a little beyond it to be seen.
            double lift = isHeader(quad) ? 0.5 : 0;
            line(svg, at(above, quad.v[0].ex, -quad.v[0].ez + lift), at(above, quad.v[1].ex, -quad.v[1].ez + lift),
                 isHeader(quad) ? ink::magenta : ink::cyan, 3);
        }
        for (const Particle &p : table->second)
            if (p.life > 0 && -p.z >= above.y0 && -p.z <= above.y1)
                circle(svg, at(above, p.x, -p.z), 1.8, ink::yellow, p.life);
    }
    const Pt eye = at(above, 0, 0);
    circle(svg, eye, 3.5, ink::cyan);
    label(svg, {eye.x + 6, eye.y + 4}, "viewer", 10, ink::cyan);
    label(svg, {at(above, -6.8, 10).x, at(above, -6.8, 10).y - 5}, "z = −10", 10, ink::dim);
    label(svg, {378, 282}, "cyan: the plate being wiped in, its left edge moving from x = 6 to −6;", 10, ink::dim);
    label(svg, {378, 296}, "magenta: the header (drawn a little apart: it is in the same plane);", 10, ink::dim);
    label(svg, {378, 310}, "yellow: live sparks, thrown from the wipe edge towards the viewer.", 10, ink::dim);

    // The door: the previous plate over the first 50 cs of a segment, from above.
    const Panel door{20, 290, 320, 110, -7, 7, 8, 30};
    drawPanel(svg, door, "the previous plate swinging away, from above");
    for (int dq = 0; dq <= 50; dq += 10)
        for (const recgl::Quad &quad : quadsOf(greetings, start + 5 * segmentLength + dq, 5 * segmentLength + dq))
            if (isSwinging(quad)) {
                double alpha = std::fmax(quad.color[3], 0.0f);
                line(svg, at(door, quad.v[0].ex, -quad.v[0].ez), at(door, quad.v[1].ex, -quad.v[1].ez), ink::cyan,
                     2, alpha > 0 ? nullptr : "2,3", 0.3 + 0.7 * alpha);
                Pt end = at(door, quad.v[1].ex, -quad.v[1].ez);
                label(svg, {end.x + 4, end.y + 4}, "+" + std::to_string(dq) + " cs", 9, ink::dim);
            }
    clearFireworks();
    return svg;
}
