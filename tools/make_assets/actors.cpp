// actors.cpp - gfx/actors.png, the walking figure's two animation cells.
//
// Design
// - 16 × 10 pixels: cell 0 at x 0–7, cell 1 at x 8–15, both rows 0–9, on a fully
//   transparent background. The figure faces right; the intro mirrors it for walkers
//   going left. Its foot point, the middle of the bottom edge, is (4, 10) in each cell.
// - Cell 0 is the stride (legs apart, arms swinging), cell 1 the passing step (legs
//   together, arm at the side); alternating them every six frames reads as a walk.
// - Warm brown hair, light skin, a bright yellow shirt, red trousers and white shoes,
//   all chosen to stand out against the canvas fill (72, 97, 125).
//   Every transparent pixel that touches the figure side-on becomes a near-black
//   outline, so the figure stays clear at 2× over the fill and over other figures.
// - All pixels are fully opaque or fully transparent.
#include "assets.h"

namespace assets {
namespace {

// '.' transparent, h hair, s skin, e eye, t shirt, p trousers, b shoes.
constexpr const char *CELLS[2][10] = {
    {
        "........",
        "..hhhh..",
        ".hhhses.",
        "..hsss..",
        "..tttt..",
        ".sttttt.",
        "..tttts.",
        "..pppp..",
        ".pp..pp.",
        ".bb...bb",
    },
    {
        "........",
        "..hhhh..",
        ".hhhses.",
        "..hsss..",
        "..tttt..",
        "..tttt..",
        "..ttst..",
        "..pppp..",
        "...pp...",
        "...bbb..",
    },
};

constexpr Rgba8 OUTLINE = {18, 14, 22, 255};

Rgba8 PaletteColor(char c)
{
    switch (c) {
    case 'h':
        return {138, 66, 28, 255};
    case 's':
        return {252, 204, 160, 255};
    case 'e':
        return {18, 14, 22, 255};
    case 't':
        return {255, 204, 36, 255};
    case 'p':
        return {196, 52, 60, 255};
    case 'b':
        return {250, 246, 236, 255};
    default:
        return CLEAR;
    }
}

bool IsFigure(int cell, int x, int y)
{
    return x >= 0 && x < 8 && y >= 0 && y < 10 && CELLS[cell][y][x] != '.';
}

} // namespace

Pixmap DrawActorSheet()
{
    Pixmap sheet(16, 10, CLEAR);
    for (int cell = 0; cell < 2; cell++) {
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 8; x++) {
                Rgba8 &pixel = sheet.At(cell * 8 + x, y);
                if (IsFigure(cell, x, y)) {
                    pixel = PaletteColor(CELLS[cell][y][x]);
                } else if (IsFigure(cell, x - 1, y) || IsFigure(cell, x + 1, y) ||
                           IsFigure(cell, x, y - 1) || IsFigure(cell, x, y + 1)) {
                    pixel = OUTLINE;
                }
            }
        }
    }
    return sheet;
}

} // namespace assets
