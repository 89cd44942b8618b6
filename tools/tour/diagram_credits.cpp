// The credits diagram: the closing picture's slide and the fades of the two text lines over
// the effect's 20 seconds, sampled every centisecond from the effect's own drawing (the top
// tile's edge, the glyphs' alphas, the characters read back from their atlas cells).
#include <cmath>
#include <cstdio>

#include "diagrams.h"
#include "effects/credits.h"
#include "effects/subeffects.h"

namespace {

constexpr ColourRecord white{1, 1, 1, 1};
void credits(int time, int effectTime) { drawCredits(time, effectTime, white); }

constexpr int effectLength = 2000;  // the tour samples this much of the effect

struct CreditsSample {
    double pictureTop;  // screen y of the picture's top edge, −slide offset
    double captionAlpha, handleAlpha;
    std::string caption, handle;
};

// The credits texts are the font quads; the handle's glyphs span y −2 … 0, the caption's 3 … 4.
CreditsSample sample(int start, int t) {
    CreditsSample s{0, 0, 0, "", ""};
    for (const recgl::Quad &q : quadsOf(credits, start + t, t)) {
        if (q.texture == texture[slotClosing].first) s.pictureTop = q.v[3].y;
        if (q.texture != texture[slotFont].first) continue;
        if (q.v[0].y == -2) {
            s.handleAlpha = q.color[3];
            s.handle += glyphOf(q);
        } else if (q.v[0].y == 3) {
            s.captionAlpha = q.color[3];
            s.caption += glyphOf(q);
        }
    }
    return s;
}

// Names of consecutive stretches of samples, placed over the middle of each stretch.
void nameStretches(Svg &svg, const Panel &p, const std::vector<CreditsSample> &samples,
                   std::string CreditsSample::*text, double y, const char *colour) {
    size_t from = 0;
    for (size_t t = 1; t <= samples.size(); ++t) {
        if (t < samples.size() && samples[t].*text == samples[from].*text) continue;
        if (!(samples[from].*text).empty())
            label(svg, {at(p, (from + t) / 2.0, 0).x, y}, samples[from].*text, 9, colour, "middle");
        from = t;
    }
}

}  // namespace

Svg creditsDiagram(const ShowRun &run, int time) {
    Svg svg = svgStart(760, 400, "The credits: the picture slides in and out, two text lines fade in turn");
    const int start = effectStart(run, 5);
    creditsReset = 0;  // as at program start: the caption's drift origin is set by the effect itself
    std::vector<CreditsSample> samples;
    for (int t = 0; t < effectLength; ++t) samples.push_back(sample(start, t));

    const Panel slide{150, 64, 590, 90, 0, effectLength, 0, -480};
    drawPanel(svg, slide, "the closing picture's top edge, in screen pixels (y grows downwards)");
    std::vector<Pt> top;
    for (int t = 0; t < effectLength; ++t) top.push_back(at(slide, t, samples[size_t(t)].pictureTop));
    polyline(svg, top, ink::violet, 1.5);
    label(svg, {142, slide.top + 10}, "−480: above the screen", 10, ink::dim, "end");
    label(svg, {142, slide.top + slide.height}, "0: in place", 10, ink::dim, "end");

    const Panel fades{150, 200, 590, 120, 0, effectLength, 0, 1.05};
    drawPanel(svg, fades, "");
    label(svg, {150, 193 - 14}, "alphas: caption (violet, at most 0.5) and handle (cyan)", 12);
    std::vector<Pt> caption, handle;
    for (int t = 0; t < effectLength; ++t) {
        caption.push_back(at(fades, t, std::fmax(samples[size_t(t)].captionAlpha, 0.0)));
        handle.push_back(at(fades, t, samples[size_t(t)].handle.empty() ? 0 : samples[size_t(t)].handleAlpha));
    }
    polyline(svg, caption, ink::violet, 1.5);
    polyline(svg, handle, ink::cyan, 1.5);
    nameStretches(svg, fades, samples, &CreditsSample::caption, fades.top + fades.height + 14, ink::violet);
    nameStretches(svg, fades, samples, &CreditsSample::handle, fades.top + fades.height + 28, ink::cyan);
    label(svg, {142, fades.top + 10}, "1", 10, ink::dim, "end");
    label(svg, {142, fades.top + fades.height}, "0", 10, ink::dim, "end");

    // Time axis and the golden moment.
    for (int t = 0; t <= effectLength; t += 250)
        label(svg, {at(fades, t, 0).x, fades.top + fades.height + 46}, std::to_string(t), 10, ink::dim, "middle");
    label(svg, {142, fades.top + fades.height + 46}, "effect time, cs", 10, ink::dim, "end");
    const double x = at(fades, time - start, 0).x;
    line(svg, {x, slide.top}, {x, fades.top + fades.height}, ink::yellow, 1, "3,3");
    char moment[64];
    std::snprintf(moment, sizeof moment, "the picture: %.2f s", time / 100.0);
    label(svg, {x + 4, fades.top + 12}, moment, 10, ink::yellow);
    label(svg, {16, 392}, "Demo time = effect time + " + std::to_string(start) +
                              " cs. Handles show one after another under the caption of their role.",
          10, ink::dim);
    return svg;
}
