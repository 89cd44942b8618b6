// The fireworks diagram: the particle table after one step of the run laid out by the relaunch
// schedule (column = index mod 50, the residue of the demo time that relaunches it), one
// record's life over the steps before, and where the sparks are, seen from above.
#include <cmath>
#include <cstdio>

#include "diagrams.h"

Svg fireworksDiagram(const ShowRun &run, int time) {
    Svg svg = svgStart(760, 445, "The particle table and its relaunch schedule");
    auto found = run.tables.find(time);
    if (found == run.tables.end()) return svg;
    const std::vector<Particle> &table = found->second;

    // The table: 8 rows of 50, each cell as bright as its record's life.
    constexpr double cell = 13, rowH = 16, x0 = 80, y0 = 64;
    const int residue = time % relaunchPeriod;
    char caption[128];
    std::snprintf(caption, sizeof caption,
                  "after the step at %.2f s: records i with i mod 50 = %d were relaunched in it", time / 100.0,
                  residue);
    label(svg, {x0, y0 - 8}, caption, 12);
    for (int i = 0; i < particleCount; ++i) {
        int row = i / relaunchPeriod, column = i % relaunchPeriod;
        double x = x0 + column * cell, y = y0 + row * rowH;
        rect(svg, x, y, cell - 1, rowH - 1, ink::faint);
        if (table[size_t(i)].life > 0) rect(svg, x, y, cell - 1, rowH - 1, ink::orange, table[size_t(i)].life);
    }
    for (int row = 0; row < particleCount / relaunchPeriod; ++row)
        label(svg, {x0 - 6, y0 + row * rowH + 12}, std::to_string(row * relaunchPeriod) + "–" +
                                                       std::to_string(row * relaunchPeriod + relaunchPeriod - 1),
              10, ink::dim, "end");
    rect(svg, x0 + residue * cell - 1.5, y0 - 1.5, cell + 2, rowH * 8 + 2, "none", 1, ink::yellow);
    const double below = y0 + 8 * rowH + 14;
    for (int c = 0; c < relaunchPeriod; c += 10)
        label(svg, {x0 + c * cell + cell / 2, below}, std::to_string(c), 10, ink::dim, "middle");
    label(svg, {x0, below + 16},
          "Column = i mod 50, brightness = life. A record is relaunched in the steps whose time mod 50 is its column,",
          10, ink::dim);
    label(svg, {x0, below + 30},
          "so each column is one step older than the one to its right, and the swarm renews itself every 50 steps.",
          10, ink::dim);

    // Record 0 over the 150 steps up to the moment: relaunched at full life every 50 steps,
    // 0.02 less per step, dark after 50.
    const Panel life{80, 290, 330, 110, double(time - 150), double(time), 0, 1.05};
    drawPanel(svg, life, "life of record 0, one step per centisecond");
    std::vector<Pt> curve;
    for (int t = time - 150; t <= time && t < int(run.lifeOfFirst.size()); ++t)
        curve.push_back(at(life, t, std::fmax(run.lifeOfFirst[size_t(t)], 0.0f)));
    polyline(svg, curve, ink::orange, 1.5);
    for (int t = time - 150; t <= time; ++t)
        if (relaunchedAt(0, t)) line(svg, at(life, t, 0), at(life, t, 1.05), ink::yellow, 1, "2,2", 0.8);
    label(svg, {80, 414}, std::to_string(time - 150) + " cs", 10, ink::dim);
    label(svg, {410, 414}, std::to_string(time) + " cs", 10, ink::dim, "end");
    label(svg, {80, 430}, "dashed: the steps whose time is 0 mod 50", 10, ink::yellow);

    // Where the sparks are: the table's positions from above (before the swarm's turn about z).
    const Panel above{450, 290, 290, 110, -65, 0, -5.5, 5.5};
    drawPanel(svg, above, "the sparks from above (depth, x)");
    for (const Particle &p : table)
        if (p.life > 0) circle(svg, at(above, p.z, p.x), 1.8, ink::orange, p.life);
    line(svg, at(above, -10, -5.5), at(above, -10, 5.5), ink::yellow, 1, "3,3");
    label(svg, {at(above, -10, 5).x - 4, at(above, -10, 5).y + 4}, "launch, z = −10", 10, ink::yellow, "end");
    label(svg, {at(above, -64, -5).x, at(above, -64, -5).y}, "\u2190 away from the viewer", 10, ink::dim);
    return svg;
}
