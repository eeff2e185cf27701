// assets.h - what the asset generator's files share: a small RGBA canvas, the PNG and
// OGG writers, and one entry point per asset file.
//
// Every asset is drawn or synthesised by code from fixed data, so a run produces the
// same bytes on every machine: no clock, no locale, no random seed from outside, only
// integer maths or IEEE basic float operations in a fixed order (no libm calls whose
// last bit could differ between libraries).
#ifndef MAKE_ASSETS_ASSETS_H
#define MAKE_ASSETS_ASSETS_H

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Rgba8 {
    uint8_t r, g, b, a;
};

inline bool operator==(Rgba8 p, Rgba8 q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

// Colours the intro itself uses, so the art can be drawn against them.
constexpr Rgba8 BACKDROP = {20, 28, 48, 255};
constexpr Rgba8 CANVAS_FILL = {72, 97, 125, 255};
constexpr Rgba8 CLEAR = {0, 0, 0, 0};
constexpr Rgba8 FONT_KEY = {255, 0, 255, 255};

// An 8-bit RGBA picture, rows from the top.
struct Pixmap {
    Pixmap(int w, int h, Rgba8 fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    int width, height;
    std::vector<Rgba8> pixels;
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgba8 &At(int x, int y) { return pixels[size_t(y) * width + x]; }
    Rgba8 At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// png_writer.cpp: writes pixmap as an RGBA PNG; false on an I/O error.
bool WritePng(const std::string &path, const Pixmap &pixmap);

// ogg_writer.cpp: encodes interleaved stereo samples (-1..1) as OGG Vorbis, VBR at the
// given quality, with a fixed stream serial number; false on an I/O or encoder error.
bool WriteOggVorbis(const std::string &path, const std::vector<float> &stereo, int sampleRate,
                    float quality);

// One drawing per file.
Pixmap DrawLetterMask();             // letters.cpp: gfx/mask.png
Pixmap DrawActorSheet();             // actors.cpp: gfx/actors.png
Pixmap DrawBubbleFont();             // font.cpp: gfx/16x_bubble.png
Pixmap DrawEmblem();                 // emblem.cpp: gfx/kob.png
std::string ColorMaskShaderSource(); // shader.cpp: gfx/colormask.fs

// font.cpp: draws the bubble glyph of code c (32..95) into pixmap with its 16 × 16 box's
// top-left corner at (x, y), magnified by scale (1 for the font, larger for the emblem).
void DrawBubbleGlyph(Pixmap &pixmap, int x, int y, int c, int scale);

// music.cpp: the loop as interleaved stereo at MUSIC_RATE.
constexpr int MUSIC_RATE = 44100;
std::vector<float> SynthesiseMusic();

} // namespace assets

#endif
