// The timeline diagram: the effect number after every centisecond of the run, and what the
// sampled frames drew (title picture, star field, scrollers, flashes and overlays), over the
// whole show, with the golden moments marked.
#include <cmath>
#include <cstdio>

#include "diagrams.h"

namespace {

// What the tour calls each effect number.
constexpr const char *effectNames[] = {"title", "wheel texts", "fireworks", "stars", "greetings",
                                       "credits", "stroke logo", "flashes", "closing"};
// Indexed by effect number, in step with effectNames, so every effect number in the run must lie
// in 0 … 8 to name and colour its block.
constexpr const char *effectInks[] = {ink::faint, ink::cyan, ink::orange, ink::dim, ink::green,
                                      ink::violet, ink::yellow, ink::text, ink::magenta};

// Rows stack downwards: row r's top is top + r × (rowHeight + rowGap), so row 1 starts at 56 + 28
// = 84.
constexpr double left = 120, width = 620, rowHeight = 20, rowGap = 8, top = 56;

// Maps a centisecond linearly onto the axis. With end = 8000, time 2000 gives 120 + 620 × 0.25 =
// 275.
double xOf(int time, int end) { return left + width * time / end; }

// A row's caption at its left.
void rowCaption(Svg &svg, int row, const char *caption) {
    // The caption is right-aligned 8 units left of the axis start, on the row's text baseline 14
    // below its top.
    label(svg, {left - 8, top + row * (rowHeight + rowGap) + 14}, caption, 11, ink::dim, "end");
}

double rowTop(int row) { return top + row * (rowHeight + rowGap); }

// A stretch of a row from one sample to the next, merged with its neighbours of the same value.
struct Stretch {
    // Centiseconds; to is exclusive, one sample step past the last merged sample.
    int from, to;
    double value;
};

// Stretches of consecutive samples whose value, rounded to twentieths, is the same.
std::vector<Stretch> stretches(const ShowRun &run, double (*value)(const DrawnSample &)) {
    std::vector<Stretch> out;
    for (const DrawnSample &d : run.drawn) {
        // Rounding to twentieths merges fades that differ only slightly: 0.62 × 20 = 12.4 rounds
        // to 12, giving 0.6.
        double v = std::round(value(d) * 20) / 20;
        // Merges only when the sample follows the stretch without a gap; a missing sample starts a
        // new stretch even if the value repeats.
        if (!out.empty() && out.back().value == v && out.back().to == d.time)
            out.back().to = d.time + drawnSampleStep;
        else
            out.push_back({d.time, d.time + drawnSampleStep, v});
    }
    return out;
}

void drawRow(Svg &svg, const ShowRun &run, int row, int end, double (*value)(const DrawnSample &),
             const char *colour) {
    // Zero stretches draw nothing; values above 1 are capped at full opacity.
    for (const Stretch &s : stretches(run, value))
        if (s.value > 0) rect(svg, xOf(s.from, end), rowTop(row), xOf(s.to, end) - xOf(s.from, end), rowHeight,
                              colour, std::fmin(s.value, 1));
}

double titleOf(const DrawnSample &d) { return d.title; }
double starsOf(const DrawnSample &d) { return d.stars; }
double helixOf(const DrawnSample &d) { return d.scroller == 1 ? 1 : 0; }
double flatOf(const DrawnSample &d) { return d.scroller == 2 ? 1 : 0; }
double flashOf(const DrawnSample &d) { return d.flash; }
// When both overlays are drawn, overlay 2 wins; the two opacities tell them apart on the shared
// row.
double overlaysOf(const DrawnSample &d) { return d.overlay2 ? 1 : d.overlay1 ? 0.6 : 0; }

// The first centisecond at which a value kept after every step is non-zero, and that value.
int firstSet(const std::vector<int> &values, int *value) {
    // The index is the centisecond. If every value is zero, the result is −1 and *value is left as
    // it was.
    for (size_t t = 0; t < values.size(); ++t)
        if (values[t] != 0) {
            *value = values[t];
            return int(t);
        }
    return -1;
}

}  // namespace

Svg timelineDiagram(const ShowRun &run, const std::vector<Moment> &moments) {
    // Rounds the run's length up to whole 20 s, so the last tick falls at the axis end: 7300 steps
    // give ceil(3.65) × 2000 = 8000.
    const int end = int(std::ceil(run.effectAt.size() / 2000.0)) * 2000;
    Svg svg = svgStart(760, 360, "The show's timeline: one run, one step per centisecond of the demo clock");

    // Effect numbers, as the timeline's switch left them after each step.
    rowCaption(svg, 0, "effect number");
    std::string switches;
    // Run-length walk: u skips every following step with the same effect number, then t jumps to
    // u.
    for (size_t t = 0; t < run.effectAt.size();) {
        size_t u = t;
        while (u < run.effectAt.size() && run.effectAt[u] == run.effectAt[t]) ++u;
        int e = run.effectAt[t];
        double x0 = xOf(int(t), end), x1 = xOf(int(u), end);
        rect(svg, x0, rowTop(0), x1 - x0, rowHeight, effectInks[e], 0.55);
        // A background-coloured line marks the border between neighbouring blocks.
        line(svg, {x0, rowTop(0)}, {x0, rowTop(0) + rowHeight}, ink::background, 1);
        std::string name = std::to_string(e) + " " + effectNames[e];
        // Gives the full name about 7 units per character; a narrower block gets just the number
        // if wider than 9, else no label.
        if (x1 - x0 > 7.0 * name.size()) label(svg, {x0 + 4, rowTop(0) + 14}, name, 10);
        else if (x1 - x0 > 9) label(svg, {(x0 + x1) / 2, rowTop(0) + 14}, std::to_string(e), 10, ink::text, "middle");
        // A block's start is a switch, except the first, which starts at 0.
        if (t > 0) switches += (switches.empty() ? "" : ", ") + std::to_string(t);
        t = u;
    }

    rowCaption(svg, 1, "title picture");
    drawRow(svg, run, 1, end, titleOf, ink::magenta);
    rowCaption(svg, 2, "star field");
    drawRow(svg, run, 2, end, starsOf, ink::text);
    rowCaption(svg, 3, "scroller");
    drawRow(svg, run, 3, end, helixOf, ink::cyan);
    // Shares row 3 with the sine-wave row; a sample counts for at most one of the two, so they
    // never overlap.
    drawRow(svg, run, 3, end, flatOf, ink::yellow);
    rowCaption(svg, 4, "flash, overlays");
    drawRow(svg, run, 4, end, overlaysOf, ink::violet);
    // Drawn after the overlays so the flashes lie on top.
    drawRow(svg, run, 4, end, flashOf, ink::text);

    // Time axis and the golden moments.
    const double axis = rowTop(5) + 4;
    line(svg, {left, axis}, {left + width, axis}, ink::dim);
    for (int t = 0; t <= end; t += 2000) {
        line(svg, {xOf(t, end), axis}, {xOf(t, end), axis + 4}, ink::dim);
        label(svg, {xOf(t, end), axis + 16}, std::to_string(t / 100) + " s", 10, ink::dim, "middle");
    }
    label(svg, {left - 8, axis + 40}, "golden frames", 11, ink::dim, "end");
    std::string legend[2];
    for (size_t i = 0; i < moments.size(); ++i) {
        double x = xOf(moments[i].time, end);
        line(svg, {x, rowTop(0) - 4}, {x, axis + 28}, ink::yellow, 0.8, "2,2", 0.7);
        // Odd-numbered moments are labelled to the right and 11 lower than even ones, so close
        // moments keep legible numbers.
        label(svg, {x + (i % 2 ? 3 : -3), axis + 40 + (i % 2) * 11}, std::to_string(i + 1), 9, ink::yellow,
              i % 2 ? "start" : "end");
        // The first half, rounded up, goes to the first legend line: with 5 moments, 1–3 there and
        // 4–5 on the second.
        std::string &l = legend[i < (moments.size() + 1) / 2 ? 0 : 1];
        l += (l.empty() ? "" : "   ") + std::to_string(i + 1) + " " + moments[i].what;
    }
    label(svg, {16, axis + 74}, legend[0], 10, ink::dim);
    label(svg, {16, axis + 88}, legend[1], 10, ink::dim);

    int sineFrom = 0, pausedAt = 0;
    // If the scroller never starts, 0 is printed; if it never pauses, pausedAt keeps its 0.
    int sineStep = firstSet(run.scrollStartAt, &sineFrom);
    firstSet(run.scrollPauseAt, &pausedAt);
    label(svg, {16, axis + 108}, "Effect switches at " + switches + " cs.", 10, ink::text);
    label(svg, {16, axis + 122}, "The sine-wave scroller starts at " + std::to_string(sineStep < 0 ? 0 : sineFrom) +
                                     " cs and pauses at " + std::to_string(pausedAt) +
                                     "; effect 8 starts the flat scroller.",
          10, ink::text);
    label(svg, {16, axis + 140},
          "Rows above the axis: what the frames drew, sampled every " + std::to_string(drawnSampleStep) +
              " cs (brightness = alpha or fade).",
          10, ink::dim);
    return svg;
}
