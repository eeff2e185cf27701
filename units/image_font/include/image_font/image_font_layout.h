// image_font_layout.h - the parser of an image font's layout (image_font_layout.cpp).
#ifndef UNIT_IMAGE_FONT_IMAGE_FONT_LAYOUT_H
#define UNIT_IMAGE_FONT_IMAGE_FONT_LAYOUT_H

#include "raylib.h"

namespace rl {

constexpr int kMaxFontGlyphs = 256;

// The glyph boxes found in an image laid out as an image font, in reading order.
struct GlyphBox {
    int x, y, width, height;
};
struct ImageFontLayout {
    int gapX = 0, gapY = 0; // horizontal and vertical gap: the first glyph pixel
    int glyphHeight = 0;    // the same for every glyph; the font's base size
    int glyphCount = 0;
    GlyphBox glyphs[kMaxFontGlyphs];
    char problem[200] = {}; // what breaks the layout; empty when nothing does
};
// Reads the glyph boxes of an RGBA8 image (width × height pixels, rows from the top)
// whose glyphs are separated by pixels of the key colour. Never reads outside the
// image. False when no usable glyph is found (problem says why); true with the glyphs
// found otherwise, problem then naming anything that was skipped.
bool ParseImageFont(const unsigned char *rgba, int width, int height, Color key,
                    ImageFontLayout *out);

} // namespace rl

#endif
