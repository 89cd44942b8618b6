// The wheel diagram: the glyphs of the wheel texts (effect 1) and of the sine-wave scroller as
// two frames of the run drew them, seen from the side (their tops ride circles of radius 2
// about horizontal axes) and the scroller's helix from the front.
#include <cmath>
#include <cstdio>

#include "diagrams.h"

namespace {

// The font quads of a frame that lie within `reach` of a depth: one text's glyphs.
std::vector<recgl::Quad> glyphsNear(const ShowRun &run, int time, double depth, double reach) {
    std::vector<recgl::Quad> out;
    auto found = run.frames.find(time);
    if (found == run.frames.end()) return out;
    for (const recgl::Quad &q : found->second.quads)
        if (q.texture == run.textures[slotFont].first && std::fabs(eyeCentre(q).z - depth) <= reach) out.push_back(q);
    return out;
}

// A character as the diagram names it.
std::string shown(char c) { return c == ' ' ? std::string("blank") : std::string(1, c); }

// One side view: depth grows to the right (the viewer is off to the left), height up. Each
// glyph is its left edge, top (vertex 4) to bottom (vertex 1), as bright as its alpha.
void sideView(Svg &svg, const Panel &p, const std::vector<recgl::Quad> &glyphs, double axisDepth) {
    std::vector<Pt> rim;
    for (int a = 0; a <= 360; a += 5)
        rim.push_back(at(p, axisDepth + 2 * std::sin(a * 3.14159265358979 / 180), 2 * std::cos(a * 3.14159265358979 / 180)));
    polyline(svg, rim, ink::faint, 1, "3,3");
    line(svg, at(p, axisDepth - 0.15, 0), at(p, axisDepth + 0.15, 0), ink::dim);
    line(svg, at(p, axisDepth, -0.15), at(p, axisDepth, 0.15), ink::dim);
    for (const recgl::Quad &q : glyphs) {
        double alpha = std::fmin(std::fmax(q.color[3], 0.0f), 1.0f);
        line(svg, at(p, -q.v[3].ez, q.v[3].ey), at(p, -q.v[0].ez, q.v[0].ey), ink::cyan, 2, nullptr, 0.25 + 0.75 * alpha);
        circle(svg, at(p, -q.v[3].ez, q.v[3].ey), 2, ink::yellow, 0.25 + 0.75 * alpha);
    }
    if (!glyphs.empty()) {
        const recgl::Vertex &first = glyphs.front().v[3], &last = glyphs.back().v[3];
        label(svg, {at(p, -first.ez, first.ey).x + 6, at(p, -first.ez, first.ey).y - 4},
              "first: " + shown(glyphOf(glyphs.front())), 10, ink::yellow);
        label(svg, {at(p, -last.ez, last.ey).x + 6, at(p, -last.ez, last.ey).y + 12},
              "last: " + shown(glyphOf(glyphs.back())), 10, ink::yellow);
    }
    // The way the rim turns: from the top towards the viewer (the angle grows with time).
    std::vector<Pt> turn;
    for (int a = -10; a <= 40; a += 5)
        turn.push_back(at(p, axisDepth - 2.4 * std::sin(a * 3.14159265358979 / 180), 2.4 * std::cos(a * 3.14159265358979 / 180)));
    polyline(svg, turn, ink::green, 1.5);
    arrow(svg, turn[turn.size() - 2], turn.back(), ink::green, 1.5);
    label(svg, {turn.front().x, turn.front().y - 6}, "turns 1.5° per cs", 10, ink::green, "middle");
}

std::string textOf(const std::vector<recgl::Quad> &glyphs) {
    std::string s;
    for (const recgl::Quad &q : glyphs) s += glyphOf(q);
    return s;
}

}  // namespace

Svg wheelDiagram(const ShowRun &run, int wheelTime, int helixTime) {
    Svg svg = svgStart(760, 550, "Letters on a rim: the wheel texts and the sine-wave scroller");
    const std::vector<recgl::Quad> wheel = glyphsNear(run, wheelTime, -22, 3);
    const std::vector<recgl::Quad> helix = glyphsNear(run, helixTime, -5, 2.5);

    char caption[96];
    std::snprintf(caption, sizeof caption, "wheel texts at %.2f s, from the side", wheelTime / 100.0);
    const Panel wheelSide{20, 64, 350, 260, 17.5, 26.5, -3.3, 3.38};
    drawPanel(svg, wheelSide, caption);
    sideView(svg, wheelSide, wheel, 22);
    label(svg, {362, 314}, "axis 22 units in front of the viewer", 10, ink::dim, "end");
    label(svg, {28, 314}, "\u2190 viewer", 10, ink::dim);

    std::snprintf(caption, sizeof caption, "sine-wave scroller at %.2f s, from the side", helixTime / 100.0);
    const Panel helixSide{390, 64, 350, 260, 1.5, 8.5, -2.4, 2.8};
    drawPanel(svg, helixSide, caption);
    sideView(svg, helixSide, helix, 5);
    label(svg, {732, 314}, "axis 5 units in front of the viewer", 10, ink::dim, "end");
    label(svg, {398, 314}, "\u2190 viewer", 10, ink::dim);

    // The helix from the front: each glyph where it stands, as opaque as the frame drew it.
    std::snprintf(caption, sizeof caption, "the same scroller from the front (x, y): %zu glyphs on 144° of a helix",
                  helix.size());
    const Panel helixFront{20, 360, 720, 140, -4.4, 5.1, -2.4, 2.2};
    drawPanel(svg, helixFront, caption);
    for (const recgl::Quad &q : helix) {
        double alpha = std::fmin(std::fmax(q.color[3], 0.0f), 1.0f);
        std::vector<Pt> outline;
        for (const recgl::Vertex &v : q.v) outline.push_back(at(helixFront, v.ex, v.ey));
        polygon(svg, outline, ink::cyan, 0.15 + 0.6 * alpha, ink::cyan);
        Eye c = eyeCentre(q);
        label(svg, {at(helixFront, c.x, c.y).x, at(helixFront, c.x, c.y).y + 4}, std::string(1, glyphOf(q)), 10,
              ink::text, "middle");
    }
    label(svg, {20, 522},
          "The wheel's line \"" + textOf(wheel) + "\": " + std::to_string(wheel.size()) +
              " glyphs 4° apart on the rim, each hanging 1 unit below it, facing the viewer.",
          10, ink::dim);
    label(svg, {20, 536},
          "The scroller's glyphs hang 0.25 below a rim of the same radius 2 and fade on its far side (alpha 1 + sin a).",
          10, ink::dim);
    return svg;
}
