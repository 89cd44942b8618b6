// SVG drawings written as text: one number format and a handful of shapes, so that the same
// drawing always gives the same bytes. Every drawing has the same dark background and font.
#pragma once

#include <string>
#include <vector>

struct Pt {
    double x, y;
};

struct Svg {
    double width, height;
    std::string body;
};

// A rectangle of the drawing that shows a stretch of some other plane: world x from x0 to x1
// left to right, world y from y0 (bottom) to y1 (top) unless flipped.
struct Panel {
    double left, top, width, height;  // in the drawing
    double x0, x1, y0, y1;            // in the world
};

// The palette of every diagram.
namespace ink {
constexpr const char *background = "#12141b";
constexpr const char *panel = "#1b1e28";
constexpr const char *text = "#e6e6ee";
constexpr const char *dim = "#8a8fa3";
constexpr const char *faint = "#3a3f50";
constexpr const char *cyan = "#5ad1ff";
constexpr const char *magenta = "#ff5ac8";
constexpr const char *yellow = "#ffd45a";
constexpr const char *green = "#7be07b";
constexpr const char *orange = "#ff9a4a";
constexpr const char *violet = "#a98bff";
}  // namespace ink

// A number as the drawing writes it: at most two decimals, no trailing zeros, no "-0".
std::string num(double v);

// A fresh drawing of that size with its background and a title line at the top left.
Svg svgStart(double width, double height, const std::string &title);

// The whole document.
std::string svgText(const Svg &svg);

// Where a world point lands in the drawing.
Pt at(const Panel &p, double x, double y);

// The panel's frame, with its caption above it.
void drawPanel(Svg &svg, const Panel &p, const std::string &caption);

void line(Svg &svg, Pt a, Pt b, const char *stroke, double width = 1, const char *dash = nullptr,
          double opacity = 1);
void rect(Svg &svg, double x, double y, double w, double h, const char *fill, double opacity = 1,
          const char *stroke = nullptr);
void circle(Svg &svg, Pt c, double r, const char *fill, double opacity = 1);
void polyline(Svg &svg, const std::vector<Pt> &points, const char *stroke, double width = 1,
              const char *dash = nullptr, double opacity = 1);
void polygon(Svg &svg, const std::vector<Pt> &points, const char *fill, double opacity = 1,
             const char *stroke = nullptr);
// An arrow from a to b with its head at b.
void arrow(Svg &svg, Pt a, Pt b, const char *stroke, double width = 1);

// Text with its anchor ("start", "middle", "end") at p; & < > are escaped.
void label(Svg &svg, Pt p, const std::string &text, double size = 11, const char *fill = ink::text,
           const char *anchor = "start");
// The same in the monospaced face, for names from the code.
void codeLabel(Svg &svg, Pt p, const std::string &text, double size = 11, const char *fill = ink::text,
               const char *anchor = "start");
