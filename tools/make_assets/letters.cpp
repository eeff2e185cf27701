// letters.cpp - gfx/mask.png, the three logo letters K, O and B.
//
// Design
// - 320 × 70 pixels (the intro's letters rest at 96 − 70 / 2 = 61), all opaque
//   backdrop colour (20, 28, 48) except the letters and their rims.
// - Each letter sits in its own source rectangle: K in (1, 1, 101, 69), O in
//   (112, 1, 100, 69), B in (221, 1, 96, 69). The letter's shape is cut out: fully
//   transparent (0, 0, 0, 0), so the canvas fill and the walking crowd show through.
// - Shapes are bold geometric forms: a 24-pixel stem, diagonal bands for the K's arm
//   and leg, rounded rectangles with round corners for the O and the B's bowls, their
//   counters cut back out. Every letter spans box rows 6 to 62 (57 pixels).
// - A three-pixel rim around each shape, hard-edged, lit from the top left: where the
//   shape lies below and right of a rim pixel the rim is light (white, then steel
//   blues), elsewhere dark steel blue, each ring one step nearer the backdrop. No rim
//   pixel is the backdrop colour, so the shader keeps the rim.
// - The B keeps 9 pixels clear of its box's left column, which the intro's masking
//   rectangle covers.
#include "assets.h"

namespace assets {
namespace {

struct Box {
    int x, y, width, height;
};
constexpr Box LETTER_BOXES[3] = {{1, 1, 101, 69}, {112, 1, 100, 69}, {221, 1, 96, 69}};

// Rim tones by distance ring (1 = touching the shape), lit side and shaded side.
constexpr Rgba8 RIM_LIT[3] = {{240, 246, 255, 255}, {172, 198, 230, 255}, {108, 138, 184, 255}};
constexpr Rgba8 RIM_SHADE[3] = {{96, 122, 170, 255}, {62, 82, 126, 255}, {38, 52, 86, 255}};

// A filled rectangle covering pixel columns x0..x1 and rows y0..y1 whose corners are
// rounded with radii tl, tr, br, bl (0 = square), tested at the pixel's centre.
bool InRoundRect(int x, int y, int x0, int y0, int x1, int y1, int tl, int tr, int br, int bl)
{
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    double px = x + 0.5, py = y + 0.5;
    double left = x0, right = x1 + 1.0, top = y0, bottom = y1 + 1.0;
    auto outsideCorner = [&](double cx, double cy, int r) {
        double dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy > double(r) * r;
    };
    if (tl > 0 && px < left + tl && py < top + tl && outsideCorner(left + tl, top + tl, tl))
        return false;
    if (tr > 0 && px > right - tr && py < top + tr && outsideCorner(right - tr, top + tr, tr))
        return false;
    if (br > 0 && px > right - br && py > bottom - br && outsideCorner(right - br, bottom - br, br))
        return false;
    if (bl > 0 && px < left + bl && py > bottom - bl && outsideCorner(left + bl, bottom - bl, bl))
        return false;
    return true;
}

bool InK(int x, int y)
{
    bool stem = InRoundRect(x, y, 14, 6, 37, 62, 4, 2, 2, 4);
    bool arm = y >= 6 && y <= 40 && x >= 30 && x + y >= 70 && x + y <= 96;
    bool leg = y >= 30 && y <= 62 && x >= 30 && x - y >= 2 && x - y <= 28;
    return stem || arm || leg;
}

bool InO(int x, int y)
{
    return InRoundRect(x, y, 12, 6, 87, 62, 22, 22, 22, 22) &&
           !InRoundRect(x, y, 35, 22, 64, 46, 8, 8, 8, 8);
}

bool InB(int x, int y)
{
    bool upper = InRoundRect(x, y, 12, 6, 72, 33, 4, 14, 12, 0);
    bool lower = InRoundRect(x, y, 12, 30, 78, 62, 0, 14, 16, 4);
    bool upperCounter = InRoundRect(x, y, 36, 18, 52, 23, 0, 4, 4, 0);
    bool lowerCounter = InRoundRect(x, y, 36, 42, 56, 50, 0, 5, 5, 0);
    return (upper || lower) && !upperCounter && !lowerCounter;
}

bool InLetter(int letter, int x, int y)
{
    switch (letter) {
    case 0:
        return InK(x, y);
    case 1:
        return InO(x, y);
    default:
        return InB(x, y);
    }
}

void DrawLetter(Pixmap &image, int letter)
{
    const Box &box = LETTER_BOXES[letter];
    for (int y = 0; y < box.height; y++) {
        for (int x = 0; x < box.width; x++) {
            Rgba8 &pixel = image.At(box.x + x, box.y + y);
            if (InLetter(letter, x, y)) {
                pixel = CLEAR;
                continue;
            }
            // Nearest shape pixel within the rim, and which side the shape lies on.
            int nearest = 100, towardShape = 0;
            for (int dy = -3; dy <= 3; dy++) {
                for (int dx = -3; dx <= 3; dx++) {
                    int d2 = dx * dx + dy * dy;
                    if (d2 > 10 || !InLetter(letter, x + dx, y + dy)) continue;
                    if (d2 < nearest) nearest = d2;
                    towardShape += dx + dy;
                }
            }
            if (nearest > 10) continue;
            int ring = nearest <= 2 ? 0 : nearest <= 5 ? 1 : 2;
            pixel = towardShape >= 0 ? RIM_LIT[ring] : RIM_SHADE[ring];
        }
    }
}

} // namespace

Pixmap DrawLetterMask()
{
    Pixmap image(320, 70, BACKDROP);
    for (int letter = 0; letter < 3; letter++) DrawLetter(image, letter);
    return image;
}

} // namespace assets
