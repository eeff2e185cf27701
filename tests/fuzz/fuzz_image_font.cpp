// fuzz_image_font.cpp - the image-font layout parser on raw RGBA images of any size
// and content. Input: two bytes of width (little-endian, 1 to 1024), then pixels;
// the height is what the remaining bytes fill. The pixels are copied into a block of
// exactly the image's size, so any read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image_font/image_font_layout.h"
#include "raylib_tools.h"

namespace {

// Every glyph box lies inside the image, starts on a glyph pixel and has the font's
// height; the count stays within the table.
void CheckLayout(const rl::ImageFontLayout &layout, bool ok, const uint8_t *rgba, int width,
                 int height)
{
    if (!ok) {
        if (layout.glyphCount != 0) std::abort();
        return;
    }
    if (layout.glyphCount < 1 || layout.glyphCount > rl::kMaxFontGlyphs) std::abort();
    if (layout.glyphHeight < 1 || layout.gapX < 0 || layout.gapY < 0) std::abort();
    for (int i = 0; i < layout.glyphCount; i++) {
        const rl::GlyphBox &g = layout.glyphs[i];
        if (g.x < 0 || g.y < 0 || g.width < 1 || g.height != layout.glyphHeight) std::abort();
        if ((long long)g.x + g.width > width || (long long)g.y + g.height > height) std::abort();
        const uint8_t *p = rgba + (size_t(g.y) * size_t(width) + size_t(g.x)) * 4;
        if (p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const int width = 1 + (data[0] | data[1] << 8) % 1024;
    const size_t pixels = (size - 2) / 4;
    const int height = int(pixels / size_t(width));
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> image(data + 2, data + 2 + bytes);

    static rl::ImageFontLayout layout;
    const bool ok =
        rl::ParseImageFont(bytes ? image.data() : nullptr, width, height, MAGENTA, &layout);
    CheckLayout(layout, ok, image.data(), width, height);
    return 0;
}
