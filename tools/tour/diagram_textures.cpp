// The texture table diagram: the eight slots as start-up filled them, each picture's shape at
// a common scale with its 256×256 tiles and their texture names, and the cells of the sprite
// sheet and the font atlas that the drawing code addresses.
#include <algorithm>
#include <cstdio>

#include "diagrams.h"

namespace {

// What each slot holds, in the tour's words.
constexpr const char *slotRoles[textureSlots] = {"font atlas",       "sprite sheet",  "overlay picture 1",
                                                 "greetings 1",      "greetings 2",   "overlay picture 2",
                                                 "closing picture",  "title picture"};

constexpr double scale = 0.25;  // drawing pixels per picture pixel

// One slot: the tile grid (dashed where a tile reaches beyond the picture), the picture's own
// area, each tile's texture name.
void drawSlot(Svg &svg, int slot, const TiledTexture &t, double x, double y) {
    char caption[96];
    std::snprintf(caption, sizeof caption, "slot %d: %s, %d×%d", slot, slotRoles[slot], t.width, t.height);
    label(svg, {x, y - 6}, caption, 11);
    const bool tiled = t.width > tileSize || t.height > tileSize;
    const double tile = tileSize * scale;
    rect(svg, x, y, t.width * scale, t.height * scale, ink::cyan, 0.18);
    for (int i = 0; i < t.tilesDown; ++i)
        for (int j = 0; j < t.tilesAcross; ++j) {
            double tx = x + j * tile, ty = y + i * tile;
            double w = tiled ? tile : t.width * scale, h = tiled ? tile : t.height * scale;
            bool beyond = tiled && ((j + 1) * tileSize > t.width || (i + 1) * tileSize > t.height);
            polyline(svg, {{tx, ty}, {tx + w, ty}, {tx + w, ty + h}, {tx, ty + h}, {tx, ty}},
                     beyond ? ink::dim : ink::cyan, 1, beyond ? "3,3" : nullptr);
            codeLabel(svg, {tx + 4, ty + 13}, std::to_string(t.first + GLuint(j + i * t.tilesAcross)), 10, ink::yellow);
        }
}

// A grid of cells over a 64-pixel square, with some cells picked out and named.
struct Cell {
    int column, row;
    const char *name;
};

void drawCells(Svg &svg, double x, double y, int cells, const std::vector<Cell> &picked, const char *caption) {
    const double size = tileSize * scale, step = size / cells;
    label(svg, {x, y - 6}, caption, 11);
    rect(svg, x, y, size, size, ink::panel);
    for (int i = 0; i <= cells; ++i) {
        line(svg, {x + i * step, y}, {x + i * step, y + size}, ink::faint, 0.6);
        line(svg, {x, y + i * step}, {x + size, y + i * step}, ink::faint, 0.6);
    }
    double ly = y + size + 14;
    for (const Cell &c : picked) {
        rect(svg, x + c.column * step, y + c.row * step, step, step, ink::yellow, 0.7);
        label(svg, {x, ly}, c.name, 9, ink::yellow);
        ly += 12;
    }
}

}  // namespace

Svg texturesDiagram(const ShowRun &run) {
    Svg svg = svgStart(760, 460, "The texture table: eight slots, pictures over 256 pixels cut into 256×256 tiles");
    // Tiled pictures on the left, the single textures to their right, at one scale.
    drawSlot(svg, slotTitle, run.textures[slotTitle], 20, 64);
    drawSlot(svg, slotClosing, run.textures[slotClosing], 20, 240);
    double x = 240, y = 64;
    for (int slot : {slotFont, slotSprites, slotOverlay1, slotGreets1, slotGreets2, slotOverlay2}) {
        drawSlot(svg, slot, run.textures[slot], x, y);
        x += 170;
        if (x > 600) {
            x = 240;
            y += 100;
        }
    }
    drawCells(svg, 240, 300, 8,
              {{0, 0, "star cell (0, 0): stars and sparks"},
               {2, 0, "bar cell (2, 0): the logo's bars"},
               {3, 0, "flash cell (3, 0): the flashes"}},
              "sprite sheet: 8 × 8 cells");
    drawCells(svg, 480, 300, 16, {{0, 0, "code 32, the blank"}, {1, 2, "code 65, A: column 1, row 2"}},
              "font atlas: 16 × 16 glyph cells");
    label(svg, {20, 420}, "Yellow numbers: texture names. A tile is texture first + row × tiles across + column, so the", 10,
          ink::dim);
    label(svg, {20, 434}, "drawing code binds any tile from the slot's first name. Dashed: tiles that reach beyond the", 10,
          ink::dim);
    label(svg, {20, 448}, "picture; their extra texels are transparent black and fall outside the window.", 10, ink::dim);
    return svg;
}
