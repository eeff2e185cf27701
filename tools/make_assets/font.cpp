// font.cpp - gfx/16x_bubble.png, the scroller's bubble font.
//
// Design
// - An image font: magenta (255, 0, 255) key background, 64 glyphs for the codes 32
//   ("space") to 95 ("_"), 16 per row in 4 rows. Every glyph box is 16 × 16 pixels with
//   a one-pixel key gap around it: box k starts at (1 + 17 (k mod 16), 1 + 17 (k / 16)),
//   so the first glyph pixel is (1, 1) and both gaps are 1. The image is 274 × 69, which
//   leaves key pixels after the last box of every row.
// - The box is never key-coloured: what a glyph does not paint is (0, 0, 0, 0), so the
//   width along each box's top line is 16 and the height down its left column is 16.
//   The space is an empty box.
// - Glyph art: each character is a 5 × 7 skeleton (font_glyphs.h) whose neighbouring
//   points are joined by strokes of a round pen (radius 1.6 px), giving fat, rounded
//   "bubble" letters in box columns 2–13 and rows 1–14. Diagonal neighbours are joined
//   only where no orthogonal path already links them, which keeps the joins thin.
// - Shading: grey from white at the top to (138, 138, 138) at the bottom, so the
//   scroller's hue tint gives the letters depth; a lighter pixel on each stroke's top
//   and left edge and a darker one on its bottom and right edge round them off. A dark
//   outline (20, 20, 30) on every pixel touching the stroke keeps the text readable over
//   the bars. Alpha is 255 or 0, nothing between.
#include "assets.h"
#include "font_glyphs.h"

namespace assets {
namespace {

constexpr int BOX = 16;
constexpr int GAP = 1;
constexpr int PER_ROW = 16;
constexpr double PEN_RADIUS = 1.6;
constexpr Rgba8 GLYPH_OUTLINE = {20, 20, 30, 255};

struct Segment {
    double x0, y0, x1, y1;
};

double PointX(int column)
{
    return 3.5 + column * 2.25;
}
double PointY(int row)
{
    return 2.5 + row * (11.0 / 6.0);
}

bool SkeletonAt(int index, int column, int row)
{
    return column >= 0 && column < 5 && row >= 0 && row < 7 &&
           GLYPH_SKELETONS[index][row][column] == 'X';
}

// The strokes of glyph index: at most one per point and direction (4 × 35).
int BuildStrokes(int index, Segment *out)
{
    int count = 0;
    for (int row = 0; row < 7; row++) {
        for (int column = 0; column < 5; column++) {
            if (!SkeletonAt(index, column, row)) continue;
            double x = PointX(column), y = PointY(row);
            out[count++] = {x, y, x, y};
            if (SkeletonAt(index, column + 1, row)) out[count++] = {x, y, PointX(column + 1), y};
            if (SkeletonAt(index, column, row + 1)) out[count++] = {x, y, x, PointY(row + 1)};
            for (int side = -1; side <= 1; side += 2) {
                bool bridged =
                    SkeletonAt(index, column + side, row) || SkeletonAt(index, column, row + 1);
                if (SkeletonAt(index, column + side, row + 1) && !bridged)
                    out[count++] = {x, y, PointX(column + side), PointY(row + 1)};
            }
        }
    }
    return count;
}

bool NearSegment(const Segment &s, double px, double py)
{
    double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0) {
        t = ((px - s.x0) * dx + (py - s.y0) * dy) / length2;
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    }
    double ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
    return ex * ex + ey * ey <= PEN_RADIUS * PEN_RADIUS;
}

// The 16 × 16 glyph of code c: colours, CLEAR where nothing is painted.
void RenderGlyph(int c, Rgba8 out[BOX][BOX])
{
    bool stroke[BOX + 2][BOX + 2] = {}; // one pixel of margin on each side
    Segment segments[4 * 35];
    int count = BuildStrokes(c - FIRST_GLYPH, segments);
    for (int y = 0; y < BOX; y++) {
        for (int x = 0; x < BOX; x++) {
            for (int i = 0; i < count && !stroke[y + 1][x + 1]; i++)
                stroke[y + 1][x + 1] = NearSegment(segments[i], x + 0.5, y + 0.5);
        }
    }
    auto on = [&](int x, int y) { return stroke[y + 1][x + 1]; };
    for (int y = 0; y < BOX; y++) {
        for (int x = 0; x < BOX; x++) {
            if (on(x, y)) {
                int v = 255 - (y - 1) * 9;
                if (!on(x, y - 1) || !on(x - 1, y)) v += 40;
                if (!on(x, y + 1) || !on(x + 1, y)) v -= 40;
                v = v > 255 ? 255 : v < 60 ? 60 : v;
                out[y][x] = {uint8_t(v), uint8_t(v), uint8_t(v), 255};
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) touches = touches || on(x + dx, y + dy);
            out[y][x] = touches ? GLYPH_OUTLINE : CLEAR;
        }
    }
}

} // namespace

void DrawBubbleGlyph(Pixmap &pixmap, int x, int y, int c, int scale)
{
    Rgba8 glyph[BOX][BOX];
    RenderGlyph(c, glyph);
    for (int gy = 0; gy < BOX; gy++) {
        for (int gx = 0; gx < BOX; gx++) {
            if (glyph[gy][gx].a == 0) continue;
            for (int sy = 0; sy < scale; sy++) {
                for (int sx = 0; sx < scale; sx++) {
                    int px = x + gx * scale + sx, py = y + gy * scale + sy;
                    if (pixmap.Inside(px, py)) pixmap.At(px, py) = glyph[gy][gx];
                }
            }
        }
    }
}

Pixmap DrawBubbleFont()
{
    constexpr int rows = (GLYPH_COUNT + PER_ROW - 1) / PER_ROW;
    Pixmap image(GAP + PER_ROW * (BOX + GAP) + 1, GAP + rows * (BOX + GAP), FONT_KEY);
    for (int i = 0; i < GLYPH_COUNT; i++) {
        int x = GAP + (i % PER_ROW) * (BOX + GAP), y = GAP + (i / PER_ROW) * (BOX + GAP);
        for (int gy = 0; gy < BOX; gy++)
            for (int gx = 0; gx < BOX; gx++) image.At(x + gx, y + gy) = CLEAR;
        DrawBubbleGlyph(image, x, y, FIRST_GLYPH + i, 1);
    }
    return image;
}

} // namespace assets
