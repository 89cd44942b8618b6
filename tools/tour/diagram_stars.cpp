// The star field diagram: the 500 stars as start-up placed them, from the front and from above
// with the viewer at the centre, and the field as one frame of the run turned and moved it
// (the field's own glTranslatef and glRotatef calls read back from that frame's GL log).
#include <array>
#include <cmath>
#include <cstdio>

#include "diagrams.h"

namespace {

using Matrix = std::array<double, 16>;  // column-major, as GL keeps it

Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix times(const Matrix &a, const Matrix &b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// glTranslatef's and glRotatef's matrices, as GL defines them.
Matrix translation(double x, double y, double z) {
    Matrix m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix rotation(double degrees, double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Matrix m = identity();
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    return m;
}

Eye apply(const Matrix &m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// The field's matrix in a frame: its first translation and the three rotations after it.
Matrix fieldMatrix(const RecordedFrame &frame, std::vector<std::string> *calls) {
    Matrix m = identity();
    int rotations = -1;
    for (const recgl::Call &c : frame.calls) {
        if (rotations < 0 && c.name == "glTranslatef") {
            m = translation(c.args[0], c.args[1], c.args[2]);
            rotations = 0;
        } else if (rotations >= 0 && rotations < 3 && c.name == "glRotatef") {
            m = times(m, rotation(c.args[0], c.args[1], c.args[2], c.args[3]));
            ++rotations;
        } else {
            continue;
        }
        std::string text = c.name + "(";
        for (size_t i = 0; i < c.args.size(); ++i) text += (i ? ", " : "") + num(c.args[i]);
        calls->push_back(text + ")");
        if (rotations == 3) break;
    }
    return m;
}

// The edges of a cube of that half-size, as pairs of corners.
std::vector<std::array<Eye, 2>> cubeEdges(double h) {
    std::vector<std::array<Eye, 2>> edges;
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1) {
            int b = a | bit;
            if (b == a) continue;
            auto corner = [h](int i) { return Eye{i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h}; };
            edges.push_back({corner(a), corner(b)});
        }
    return edges;
}

// A square of that half-size about the panel's origin.
void square(Svg &svg, const Panel &p, double h, const char *colour, const char *dash) {
    polyline(svg, {at(p, -h, -h), at(p, h, -h), at(p, h, h), at(p, -h, h), at(p, -h, -h)}, colour, 1, dash);
}

}  // namespace

Svg starsDiagram(const ShowRun &run, int time) {
    Svg svg = svgStart(760, 390, "The star field: 500 stars in a hollow cube around the viewer");
    const Panel front{20, 64, 220, 220, -6, 6, -6, 6};
    const Panel above{270, 64, 220, 220, -6, 6, -6, 6};
    const Panel turned{520, 64, 220, 220, -9.5, 9.5, -9.5, 9.5};
    drawPanel(svg, front, "placed, from the front (x, y)");
    drawPanel(svg, above, "placed, from above (x, z)");
    char caption[64];
    std::snprintf(caption, sizeof caption, "as drawn at %.2f s (x, y)", time / 100.0);
    drawPanel(svg, turned, caption);

    // The outer cube and the empty inner one, then the stars.
    for (const Panel *p : {&front, &above}) {
        square(svg, *p, 5, ink::dim, nullptr);
        square(svg, *p, 2.5, ink::magenta, "4,3");
    }
    for (const Star &s : run.stars) {
        circle(svg, at(front, s.x, s.y), 1.3, ink::text, 0.8);
        circle(svg, at(above, s.x, -s.z), 1.3, ink::text, 0.8);
    }
    // The viewer at the centre, looking down −z, with the frustum's sides (half-width 1 at 1.414).
    const double reach = 5.8, side = reach / 1.414;
    polyline(svg, {at(above, -side, reach), at(above, 0, 0), at(above, side, reach)}, ink::cyan, 1.2);
    circle(svg, at(above, 0, 0), 3.5, ink::cyan);
    label(svg, {at(above, 0, 0).x + 6, at(above, 0, 0).y + 14}, "viewer", 10, ink::cyan);
    label(svg, {at(above, 0, 5.3).x, at(above, 0, 5.3).y}, "−z: into the screen", 9, ink::cyan, "middle");

    // The field in the frame: the cube's edges through the frame's matrix, the stars where the
    // frame put them (the centre of each star's second sprite).
    auto found = run.frames.find(time);
    if (found != run.frames.end()) {
        std::vector<std::string> calls;
        Matrix m = fieldMatrix(found->second, &calls);
        for (double h : {5.0, 2.5})
            for (const auto &e : cubeEdges(h)) {
                Eye a = apply(m, e[0].x, e[0].y, e[0].z), b = apply(m, e[1].x, e[1].y, e[1].z);
                line(svg, at(turned, a.x, a.y), at(turned, b.x, b.y), h == 5 ? ink::dim : ink::magenta, 1,
                     h == 5 ? nullptr : "4,3", 0.8);
            }
        for (const recgl::Quad &q : found->second.quads)
            if (isStarSprite(q)) {
                Eye e = eyeCentre(q);
                circle(svg, at(turned, e.x, e.y), 1.3, ink::text, 0.8);
            }
        circle(svg, at(turned, 0, 0), 3.5, ink::cyan);
        label(svg, {520, 306}, "the field's calls in that frame:", 10, ink::dim);
        for (size_t i = 0; i < calls.size(); ++i) codeLabel(svg, {520, 322 + 14 * double(i)}, calls[i], 10, ink::text);
    }
    label(svg, {20, 306}, "Stars are placed once at start-up from the show's random sequence: every", 10, ink::dim);
    label(svg, {20, 320}, "coordinate in −5 … 5, none inside the dashed inner cube (−2.5 … 2.5).", 10, ink::dim);
    label(svg, {20, 340}, "Each frame moves the field's centre along (sin a, cos a, sin a), a = time in", 10, ink::dim);
    label(svg, {20, 354}, "degrees, and turns it by rot/6, rot/3 and rot/4 degrees about three axes,", 10, ink::dim);
    label(svg, {20, 368}, "rot being the previous frame's time; each star also tumbles on its own.", 10, ink::dim);
    return svg;
}
