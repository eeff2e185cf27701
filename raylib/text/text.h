// text.h - what the text room shares: the image-font layout parser, and the built-in
// default font that stands in for any font that cannot be loaded.
#ifndef RAYLIB_TEXT_TEXT_H
#define RAYLIB_TEXT_TEXT_H

#include "raylib.h"

namespace rl {

constexpr int MAX_FONT_GLYPHS = 256;

// The glyph boxes found in an image laid out as an image font, in reading order.
struct GlyphBox {
    int x, y, width, height;
};
struct ImageFontLayout {
    int gapX = 0, gapY = 0; // horizontal and vertical gap: the first glyph pixel
    int glyphHeight = 0;    // the same for every glyph; the font's base size
    int glyphCount = 0;
    GlyphBox glyphs[MAX_FONT_GLYPHS];
    char problem[200] = {}; // what breaks the layout; empty when nothing does
};
// Reads the glyph boxes of an RGBA8 image (width × height pixels, rows from the top)
// whose glyphs are separated by pixels of the key colour. Never reads outside the
// image. False when no usable glyph is found (problem says why); true with the glyphs
// found otherwise, problem then naming anything that was skipped.
bool ParseImageFont(const unsigned char *rgba, int width, int height, Color key,
                    ImageFontLayout *out);

// The built-in font: baseSize 10, codes 32 to 126. Its glyph tables live in static
// storage; its texture is made on first use once the renderer runs.
Font DefaultFont();
bool IsDefaultFont(const Font &font);
// Frees the default font's texture. CloseWindow calls it before the context goes.
void UnloadDefaultFont();

} // namespace rl

#endif
