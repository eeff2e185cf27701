// image_font_layout.cpp - finds the glyph boxes of an image font.
//
// Layout: pixels that equal the key colour on all four bytes separate the glyphs;
// every other pixel belongs to a glyph. The first glyph pixel in reading order is the
// first glyph's top-left corner; its x is the horizontal gap, its y the vertical gap.
// The glyph height runs down from that corner to the first key pixel. Glyph rows start
// at y = gapY + k × (height + gapY). In a row, glyphs start at x = gapX; a glyph pixel
// on the row's top line starts a glyph whose width runs to the next key pixel, and the
// next glyph is expected exactly one gap further on; a key pixel there, or the right
// edge, ends the row.
//
// Images that break the layout:
// - no glyph pixel at all, no key pixel below the first glyph pixel, or a glyph whose
//   top line runs into the right edge without a key pixel: the layout cannot be read,
//   so the parse fails (the loader then uses the default font);
// - a glyph row that starts inside the image but whose glyphs would run past its
//   bottom: that row and all below it are dropped, the glyphs above are kept;
// - more than kMaxFontGlyphs glyphs: the first kMaxFontGlyphs are kept.
// The last two set `problem` but succeed. Every pixel read is inside the image: each
// read goes through one bounds-checked accessor.
#include <cstddef>
#include <cstdio>

#include "image_font/image_font_layout.h"

namespace rl {
namespace {

struct Pixels {
    const unsigned char *rgba;
    int width;
    int height;
    Color key;

    // Pixels outside the image count as key pixels, so no scan can run past an edge.
    bool IsKey(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return true;
        const unsigned char *p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4u;
        return p[0] == key.r && p[1] == key.g && p[2] == key.b && p[3] == key.a;
    }
};

} // namespace

bool ParseImageFont(const unsigned char *rgba, int width, int height, Color key,
                    ImageFontLayout *out)
{
    *out = ImageFontLayout{};
    char *problem = out->problem;
    const size_t problemSize = sizeof(out->problem);

    if (rgba == nullptr || width <= 0 || height <= 0) {
        std::snprintf(problem, problemSize, "the image is empty (%d x %d)", width, height);
        return false;
    }
    const Pixels image{rgba, width, height, key};

    // The first glyph pixel, rows from the top, each row from the left.
    int cornerX = -1, cornerY = -1;
    for (int y = 0; y < height && cornerY < 0; y++) {
        for (int x = 0; x < width; x++) {
            if (!image.IsKey(x, y)) {
                cornerX = x;
                cornerY = y;
                break;
            }
        }
    }
    if (cornerY < 0) {
        std::snprintf(problem, problemSize, "no glyph: every pixel has the key colour");
        return false;
    }

    int glyphHeight = 0;
    while (cornerY + glyphHeight < height && !image.IsKey(cornerX, cornerY + glyphHeight)) {
        glyphHeight++;
    }
    if (cornerY + glyphHeight >= height) {
        std::snprintf(problem, problemSize,
                      "no key pixel below the first glyph pixel at (%d, %d) to end the "
                      "glyph height",
                      cornerX, cornerY);
        return false;
    }

    out->gapX = cornerX;
    out->gapY = cornerY;
    out->glyphHeight = glyphHeight;

    // 64-bit row positions: height + gap can't overflow whatever the image size.
    const long long rowStep = (long long)glyphHeight + cornerY;
    for (long long rowY = cornerY; rowY < height; rowY += rowStep) {
        const int y = int(rowY);
        long long x = cornerX;
        while (x < width && !image.IsKey(int(x), y)) {
            if (rowY + glyphHeight > height) {
                std::snprintf(problem, problemSize,
                              "the glyph row at y = %d runs past the image bottom (%d rows "
                              "needed, %d left); it and the rows below are dropped",
                              y, glyphHeight, height - y);
                return out->glyphCount > 0;
            }
            if (out->glyphCount == kMaxFontGlyphs) {
                std::snprintf(problem, problemSize,
                              "more than %d glyphs; only the first %d are used", kMaxFontGlyphs,
                              kMaxFontGlyphs);
                return true;
            }
            int glyphWidth = 0;
            while (x + glyphWidth < width && !image.IsKey(int(x + glyphWidth), y)) glyphWidth++;
            if (x + glyphWidth >= width) {
                std::snprintf(problem, problemSize,
                              "no key pixel right of the glyph at (%d, %d) to end its width",
                              int(x), y);
                out->glyphCount = 0;
                return false;
            }
            out->glyphs[out->glyphCount++] = GlyphBox{int(x), y, glyphWidth, glyphHeight};
            x += glyphWidth + (long long)cornerX;
        }
    }
    return true;
}

} // namespace rl
