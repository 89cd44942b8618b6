// The logo diagram: the pen path the sparks leave from (the relaunched records' positions,
// every few centiseconds of the effect's own drawing), the corners with the times the pen
// reaches them, the bars as the run drew them at a moment, and when each bar grows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "diagrams.h"
#include "effects/subeffects.h"

namespace {

constexpr ColourRecord white{1, 1, 1, 1};
void strokeLogo(int time, int effectTime) { drawStrokeLogo(time, effectTime, white); }

constexpr int tracingSpan = 3500;  // the tour samples this much of the effect

// The bars are the quads showing the bar cell of the sprite sheet (s from 0.25 to 0.375).
std::vector<recgl::Quad> barsOf(const std::vector<recgl::Quad> &quads) {
    std::vector<recgl::Quad> bars;
    for (const recgl::Quad &q : quads)
        if (q.v[0].s == 0.25f && q.v[1].s == 0.375f) bars.push_back(q);
    return bars;
}

double length(const recgl::Quad &q) {
    double a = std::hypot(q.v[1].x - q.v[0].x, q.v[1].y - q.v[0].y);
    double b = std::hypot(q.v[3].x - q.v[0].x, q.v[3].y - q.v[0].y);
    return std::fmax(a, b);
}

struct Step {
    Pt pen;
    std::vector<double> lengths;  // of the bars drawn
};

// One step of the effect: the bars, and where the pen is (the records relaunched at this
// time leave from it).
Step stepAt(int start, int t) {
    Step s{{0, 0}, {}};
    for (const recgl::Quad &q : barsOf(quadsOf(strokeLogo, start + t, t))) s.lengths.push_back(length(q));
    for (int k = 0; k < particleCount; ++k)
        if (relaunchedAt(k, start + t)) {
            s.pen = {fireworks[k].x, fireworks[k].y};
            break;
        }
    return s;
}

}  // namespace

Svg logoDiagram(const ShowRun &run, int time) {
    Svg svg = svgStart(760, 470, "The stroke logo: eleven bars along a pen path, sparks at the pen");
    const int start = effectStart(run, 6);
    clearFireworks();
    std::vector<Step> steps;
    for (int t = 0; t <= tracingSpan; ++t) steps.push_back(stepAt(start, t));
    clearFireworks();

    const Panel logo{20, 64, 380, 380, -5, 5, -5, 5};
    char caption[96];
    std::snprintf(caption, sizeof caption, "the outline at %.2f s, pen path and corners", time / 100.0);
    drawPanel(svg, logo, caption);

    // The bars as the run drew them at the moment, and the sparks' positions then.
    auto frame = run.frames.find(time);
    auto table = run.tables.find(time);
    if (frame != run.frames.end() && table != run.tables.end()) {
        for (const recgl::Quad &q : barsOf(frame->second.quads)) {
            std::vector<Pt> outline;
            for (const recgl::Vertex &v : q.v) outline.push_back(at(logo, v.x, v.y));
            polygon(svg, outline, ink::cyan, 0.5, ink::cyan);
        }
        for (const Particle &p : table->second)
            if (p.life > 0) circle(svg, at(logo, p.x, p.y), 1.6, ink::orange, p.life);
    }
    // The pen path, a dot every 10 cs; a corner wherever a new bar appears.
    for (size_t t = 0; t + 1 < steps.size(); t += 10)
        if (t < 3450) circle(svg, at(logo, steps[t].pen.x, steps[t].pen.y), 1.4, ink::yellow, 0.9);
    // When each bar grows: from when it appears until its length stops changing.
    const Panel chart{450, 64, 290, 330, 0, tracingSpan, 11.5, 0.5};
    drawPanel(svg, chart, "bar k grows from its start to its end");
    const size_t bars = steps.back().lengths.size();
    int tracingEnd = 0;
    for (size_t k = 0; k < bars; ++k) {
        int from = -1, to = -1;
        for (size_t t = 0; t < steps.size(); ++t) {
            if (steps[t].lengths.size() <= k) continue;
            if (from < 0) from = int(t);
            if (t + 1 < steps.size() && steps[t + 1].lengths[k] != steps[t].lengths[k]) to = int(t + 1);
        }
        double y = at(chart, 0, double(k + 1)).y;
        rect(svg, at(chart, from, 0).x, y - 8, at(chart, to, 0).x - at(chart, from, 0).x, 16, ink::cyan, 0.6);
        label(svg, {chart.left - 4, y + 4}, std::to_string(k + 1), 10, ink::dim, "end");
        const bool late = to > tracingSpan * 3 / 4;
        label(svg, {at(chart, late ? from : to, 0).x + (late ? -4 : 4), y + 4},
              std::to_string(from) + "–" + std::to_string(to), 9, ink::text, late ? "end" : "start");
        tracingEnd = std::max(tracingEnd, to);
    }

    // A corner wherever a new bar appears; the pen comes back to the first when the last ends.
    int corner = 0;
    for (size_t t = 0; t < steps.size(); ++t) {
        if (t > 0 && steps[t].lengths.size() == steps[t - 1].lengths.size()) continue;
        Pt c = at(logo, steps[t].pen.x, steps[t].pen.y);
        circle(svg, c, 3, ink::yellow);
        std::string name = "P" + std::to_string(corner++) + " " + std::to_string(t);
        if (t == 0) name += " and " + std::to_string(tracingEnd);
        double dx = steps[t].pen.x < 0 ? -6 : 6;
        if (t == 0)
            label(svg, {c.x - 4, c.y + 16}, name, 9, ink::yellow);
        else
            label(svg, {c.x + dx, c.y - 5}, name, 9, ink::yellow, dx < 0 ? "end" : "start");
    }
    const double x = at(chart, time - start, 0).x;
    line(svg, {x, chart.top}, {x, chart.top + chart.height}, ink::yellow, 1, "3,3");
    for (int t = 0; t <= tracingSpan; t += 500)
        label(svg, {at(chart, t, 0).x, chart.top + chart.height + 14}, std::to_string(t), 10, ink::dim, "middle");
    label(svg, {chart.left + chart.width, chart.top + chart.height + 28}, "effect time, cs", 10, ink::dim, "end");
    label(svg, {20, 462}, "Dots: the pen every 10 cs, read from where relaunched sparks start; orange: live sparks at the "
                          "moment; dashed: the moment.", 10, ink::dim);
    return svg;
}
