// emblem.cpp - gfx/kob.png, the community's badge (loaded by the intro, never drawn).
//
// Design
// - 128 × 128, transparent outside a round badge of radius 62 centred at (64, 64); the
//   badge's edge is smoothed by 4 × 4 sampling (alpha = covered samples × 255 / 16).
// - From the edge inward: a steel-blue bevel ring (light on the upper half, darker on
//   the lower), a thin backdrop-blue line, then a disc shaded from the canvas fill
//   colour at the top to deep blue at the bottom, striped with darker lines low down.
// - "KOB" in the bubble font at 2× (32-pixel letters) in gold across the middle, and
//   "2021" at 1× below it.
#include "assets.h"

namespace assets {
namespace {

constexpr int SIZE = 128;
constexpr int CENTRE = SIZE / 2 * 8; // (64, 64) in eighths of a pixel

// Squared distance from the centre of a point given in eighths of a pixel.
int Distance2(int ex, int ey)
{
    return (ex - CENTRE) * (ex - CENTRE) + (ey - CENTRE) * (ey - CENTRE);
}

Rgba8 BadgeColor(int x, int y)
{
    int d2 = Distance2(8 * x + 4, 8 * y + 4); // pixel centre
    auto within = [&](int radius) { return d2 <= 64 * radius * radius; };
    if (!within(56)) return y < SIZE / 2 ? Rgba8{200, 220, 244, 255} : Rgba8{110, 136, 182, 255};
    if (!within(53)) return BACKDROP;
    // Disc: fill colour at the top (row 11) to (30, 42, 70) at the bottom (row 116).
    int t = y - 11;
    auto ramp = [&](int top, int bottom) { return uint8_t(top + (bottom - top) * t / 105); };
    Rgba8 c = {ramp(72, 30), ramp(97, 42), ramp(125, 70), 255};
    if (y >= 84 && y % 6 < 2) c = {uint8_t(c.r - 10), uint8_t(c.g - 12), uint8_t(c.b - 16), 255};
    return c;
}

// Glyph greys turned gold: each channel scaled by the gold tone's byte / 255.
void Gild(Pixmap &image, Pixmap &glyphs)
{
    for (size_t i = 0; i < glyphs.pixels.size(); i++) {
        Rgba8 g = glyphs.pixels[i];
        if (g.a == 0) continue;
        image.pixels[i] = {uint8_t(g.r * 255 / 255), uint8_t(g.g * 206 / 255),
                           uint8_t(g.b * 84 / 255), 255};
    }
}

} // namespace

Pixmap DrawEmblem()
{
    Pixmap image(SIZE, SIZE, CLEAR);
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            int covered = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    covered += Distance2(8 * x + 2 * sx + 1, 8 * y + 2 * sy + 1) <= 64 * 62 * 62;
            if (covered == 0) continue;
            Rgba8 c = BadgeColor(x, y);
            c.a = uint8_t(covered * 255 / 16);
            image.At(x, y) = c;
        }
    }
    Pixmap glyphs(SIZE, SIZE, CLEAR);
    const char *title = "KOB";
    for (int i = 0; i < 3; i++) DrawBubbleGlyph(glyphs, 16 + 32 * i, 38, title[i], 2);
    const char *year = "2021";
    for (int i = 0; i < 4; i++) DrawBubbleGlyph(glyphs, 32 + 16 * i, 78, year[i], 1);
    Gild(image, glyphs);
    return image;
}

} // namespace assets
