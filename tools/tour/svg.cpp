// The SVG writer.
#include "svg.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Every %.2f result holds a point, so stripping zeros stops there and never eats integer digits.
// For example, 3.50 becomes "3.5", 100.00 becomes "100", and -0.001 becomes "-0.00", then "-0",
// then "0".
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

namespace {
// Only the three characters that matter in element content are replaced; text is never placed
// inside an attribute here.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The opacity attribute is written only below 1, so the default adds nothing; negative values are
// written as 0.
std::string paint(const char *attribute, const char *colour, double opacity) {
    std::string s = std::string(" ") + attribute + "=\"" + colour + "\"";
    if (opacity < 1) s += std::string(" ") + attribute + "-opacity=\"" + num(std::fmax(opacity, 0)) + "\"";
    return s;
}

// Fill is set to none so that lines and polylines never paint their inside.
std::string strokeOf(const char *stroke, double width, const char *dash, double opacity) {
    std::string s = " fill=\"none\"" + paint("stroke", stroke, opacity) + " stroke-width=\"" + num(width) + "\"";
    if (dash) s += std::string(" stroke-dasharray=\"") + dash + "\"";
    return s;
}

std::string pointList(const std::vector<Pt> &points) {
    std::string s;
    for (const Pt &p : points) s += (s.empty() ? "" : " ") + num(p.x) + "," + num(p.y);
    return s;
}

// The start anchor is SVG's default and is left out. The class "code" picks the monospaced face
// defined in the style that svgText writes.
void text(Svg &svg, Pt p, const std::string &t, double size, const char *fill, const char *anchor, bool code) {
    svg.body += "<text x=\"" + num(p.x) + "\" y=\"" + num(p.y) + "\" font-size=\"" + num(size) + "\"";
    if (code) svg.body += " class=\"code\"";
    if (std::strcmp(anchor, "start") != 0) svg.body += std::string(" text-anchor=\"") + anchor + "\"";
    svg.body += std::string(" fill=\"") + fill + "\">" + escaped(t) + "</text>\n";
}
}  // namespace

// The background rectangle comes first in the body, so every later shape is painted over it.
Svg svgStart(double width, double height, const std::string &title) {
    Svg svg{width, height, ""};
    rect(svg, 0, 0, width, height, ink::background);
    label(svg, {16, 24}, title, 15);
    return svg;
}

std::string svgText(const Svg &svg) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(svg.width) + "\" height=\"" + num(svg.height) +
           "\" viewBox=\"0 0 " + num(svg.width) + " " + num(svg.height) + "\">\n" +
           "<style>text{font-family:'DejaVu Sans',Verdana,sans-serif}"
           ".code{font-family:'DejaVu Sans Mono',Menlo,monospace}</style>\n" +
           svg.body + "</svg>\n";
}

// A linear map, with y flipped because SVG y grows downward. In the wheel panel (left 20, width
// 350, x from 17.5 to 26.5), x = 22 lands at 20 + 4.5 / 9 * 350 = 195.
Pt at(const Panel &p, double x, double y) {
    return {p.left + (x - p.x0) / (p.x1 - p.x0) * p.width, p.top + (p.y1 - y) / (p.y1 - p.y0) * p.height};
}

// The caption's baseline sits 7 px above the panel's top edge, outside the frame.
void drawPanel(Svg &svg, const Panel &p, const std::string &caption) {
    rect(svg, p.left, p.top, p.width, p.height, ink::panel);
    if (!caption.empty()) label(svg, {p.left, p.top - 7}, caption, 12, ink::text);
}

void line(Svg &svg, Pt a, Pt b, const char *stroke, double width, const char *dash, double opacity) {
    svg.body += "<line x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" + num(b.x) + "\" y2=\"" + num(b.y) +
                "\"" + strokeOf(stroke, width, dash, opacity) + "/>\n";
}

// The outline is optional; with a null stroke only the fill is written.
void rect(Svg &svg, double x, double y, double w, double h, const char *fill, double opacity, const char *stroke) {
    svg.body += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
                "\"" + paint("fill", fill, opacity);
    if (stroke) svg.body += std::string(" stroke=\"") + stroke + "\"";
    svg.body += "/>\n";
}

void circle(Svg &svg, Pt c, double r, const char *fill, double opacity) {
    svg.body += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) + "\"" +
                paint("fill", fill, opacity) + "/>\n";
}

void polyline(Svg &svg, const std::vector<Pt> &points, const char *stroke, double width, const char *dash,
              double opacity) {
    svg.body += "<polyline points=\"" + pointList(points) + "\"" + strokeOf(stroke, width, dash, opacity) + "/>\n";
}

void polygon(Svg &svg, const std::vector<Pt> &points, const char *fill, double opacity, const char *stroke) {
    svg.body += "<polygon points=\"" + pointList(points) + "\"" + paint("fill", fill, opacity);
    if (stroke) svg.body += std::string(" stroke=\"") + stroke + "\"";
    svg.body += "/>\n";
}

// The line is drawn first, so a zero-length arrow still gets its line but no head.
void arrow(Svg &svg, Pt a, Pt b, const char *stroke, double width) {
    line(svg, a, b, stroke, width);
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    dx /= len;
    dy /= len;
    // The head is a triangle 7 px back along the unit direction and 3.5 px to either side along
    // its perpendicular. It is filled with the stroke colour.
    constexpr double head = 7, half = 3.5;
    polygon(svg, {b, {b.x - head * dx - half * dy, b.y - head * dy + half * dx},
                  {b.x - head * dx + half * dy, b.y - head * dy - half * dx}},
            stroke);
}

void label(Svg &svg, Pt p, const std::string &t, double size, const char *fill, const char *anchor) {
    text(svg, p, t, size, fill, anchor, false);
}

// Same as label, except that the "code" class selects the monospaced face.
void codeLabel(Svg &svg, Pt p, const std::string &t, double size, const char *fill, const char *anchor) {
    text(svg, p, t, size, fill, anchor, true);
}
