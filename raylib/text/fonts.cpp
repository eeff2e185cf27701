// fonts.cpp - image fonts: loading, unloading and DrawTextEx.
//
// A font that cannot be had (unsupported kind, unreadable file, an image that breaks
// the image-font layout, no texture) is replaced by the default font, with a WARNING
// naming the file and what was wrong.
//
// DrawTextEx and characters the font lacks: the font's '?' is drawn instead when it
// has one; otherwise the pen moves on by the width of a space (nothing when the font
// has no space either). The first time a font meets such a character a WARNING names
// the font's file, the code and how many glyphs the font has.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "raylib_tools.h"
#include "text/text.h"

namespace {

// The fonts loaded from files, by their glyph tables, so that a later warning can name
// the file. Fonts beyond the table's size are simply not named.
struct FontSource {
    const void *recs;
    char name[160];
    bool warnedMissing;
};
struct Fonts {
    FontSource sources[32];
} fonts;

FontSource *FindFontSource(const void *recs)
{
    for (FontSource &entry : fonts.sources) {
        if (entry.recs != nullptr && entry.recs == recs) return &entry;
    }
    return nullptr;
}

void RememberFontSource(const void *recs, const char *name)
{
    FontSource *entry = nullptr;
    for (FontSource &candidate : fonts.sources) {
        if (candidate.recs == nullptr) {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr) return;
    entry->recs = recs;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->warnedMissing = false;
}

bool HasExtension(const char *fileName, const char *extension)
{
    size_t length = std::strlen(fileName);
    size_t extensionLength = std::strlen(extension);
    return length >= extensionLength &&
           strcasecmp(fileName + length - extensionLength, extension) == 0;
}

// Reads an image font; `source` names it in the log. Never returns a font without
// glyphs: the default font stands in.
Font FontFromImage(const Image &image, Color key, int firstChar, const char *source)
{
    if (image.data == nullptr || image.width <= 0 || image.height <= 0) {
        TraceLog(LOG_WARNING, "FONT: [%s] No image data; using the default font", source);
        return rl::DefaultFont();
    }
    if (image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
        TraceLog(LOG_WARNING,
                 "FONT: [%s] Pixel format %d is not 8-bit RGBA; using the default font", source,
                 image.format);
        return rl::DefaultFont();
    }

    static rl::ImageFontLayout layout; // 4 KiB: kept off the stack
    const unsigned char *pixels = static_cast<const unsigned char *>(image.data);
    if (!rl::ParseImageFont(pixels, image.width, image.height, key, &layout)) {
        TraceLog(LOG_WARNING, "FONT: [%s] Not an image font: %s; using the default font", source,
                 layout.problem);
        return rl::DefaultFont();
    }
    if (layout.problem[0] != '\0') TraceLog(LOG_WARNING, "FONT: [%s] %s", source, layout.problem);

    // The texture is made from a copy whose key pixels are clear.
    const size_t byteCount = size_t(image.width) * size_t(image.height) * 4u;
    unsigned char *copy = static_cast<unsigned char *>(std::malloc(byteCount));
    Rectangle *recs =
        static_cast<Rectangle *>(std::calloc(size_t(layout.glyphCount), sizeof(Rectangle)));
    CharInfo *chars =
        static_cast<CharInfo *>(std::calloc(size_t(layout.glyphCount), sizeof(CharInfo)));
    if (copy == nullptr || recs == nullptr || chars == nullptr) {
        std::free(copy);
        std::free(recs);
        std::free(chars);
        TraceLog(LOG_WARNING, "FONT: [%s] Out of memory; using the default font", source);
        return rl::DefaultFont();
    }
    std::memcpy(copy, pixels, byteCount);
    for (size_t i = 0; i < byteCount; i += 4) {
        unsigned char *p = copy + i;
        if (p[0] == key.r && p[1] == key.g && p[2] == key.b && p[3] == key.a) {
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    Image atlas{copy, image.width, image.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    Texture2D texture = LoadTextureFromImage(atlas); // nearest sampling, the layer's default
    std::free(copy);
    if (texture.id == 0) {
        std::free(recs);
        std::free(chars);
        TraceLog(LOG_WARNING,
                 "FONT: [%s] The font texture could not be made; using the "
                 "default font",
                 source);
        return rl::DefaultFont();
    }

    for (int i = 0; i < layout.glyphCount; i++) {
        const rl::GlyphBox &box = layout.glyphs[i];
        recs[i] = Rectangle{float(box.x), float(box.y), float(box.width), float(box.height)};
        chars[i] = CharInfo{firstChar + i, 0, 0, box.width, Image{}};
    }
    Font font{};
    font.baseSize = layout.glyphHeight;
    font.charsCount = layout.glyphCount;
    font.charsPadding = 0;
    font.texture = texture;
    font.recs = recs;
    font.chars = chars;
    RememberFontSource(font.recs, source);
    TraceLog(LOG_INFO,
             "FONT: [%s] Font loaded successfully (%d glyphs, codes %d to %d, %d pixels high)",
             source, font.charsCount, firstChar, firstChar + font.charsCount - 1, font.baseSize);
    return font;
}

// Index of the glyph for code, or -1. Codes are consecutive in every font this layer
// makes; other fonts are searched.
int GlyphIndex(const Font &font, int code)
{
    int index = code - font.chars[0].value;
    if (index >= 0 && index < font.charsCount && font.chars[index].value == code) return index;
    for (int i = 0; i < font.charsCount; i++) {
        if (font.chars[i].value == code) return i;
    }
    return -1;
}

// One WARNING per font about characters it lacks, naming the font's file. Fonts not
// loaded from a file (or beyond the table) stay quiet rather than repeat every frame.
void WarnMissingGlyph(const Font &font, int code)
{
    FontSource *source = FindFontSource(font.recs);
    if (source == nullptr || source->warnedMissing) return;
    source->warnedMissing = true;
    TraceLog(LOG_WARNING,
             "FONT: [%s] Font with %d glyphs (codes %d to %d) has no glyph for code %d; "
             "further missing codes in this font are not reported",
             source->name, font.charsCount, font.chars[0].value,
             font.chars[font.charsCount - 1].value, code);
}

} // namespace

Font LoadFontFromImage(Image image, Color key, int firstChar)
{
    return FontFromImage(image, key, firstChar, "image");
}

Font LoadFont(const char *fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        TraceLog(LOG_WARNING, "FONT: No file name given; using the default font");
        return rl::DefaultFont();
    }
    if (HasExtension(fileName, ".ttf") || HasExtension(fileName, ".otf") ||
        HasExtension(fileName, ".fnt")) {
        TraceLog(LOG_WARNING,
                 "FONT: [%s] TrueType, OpenType and BMFont files are not supported; using the "
                 "default font",
                 fileName);
        return rl::DefaultFont();
    }
    Image image = LoadImage(fileName);
    if (image.data == nullptr) {
        TraceLog(LOG_WARNING, "FONT: [%s] Could not be read; using the default font", fileName);
        return rl::DefaultFont();
    }
    Font font = FontFromImage(image, MAGENTA, 32, fileName);
    UnloadImage(image);
    return font;
}

void UnloadFont(Font font)
{
    if (rl::IsDefaultFont(font)) return; // CloseWindow frees it
    if (FontSource *source = FindFontSource(font.recs)) source->recs = nullptr;
    if (font.texture.id != 0) UnloadTexture(font.texture);
    std::free(font.recs);
    std::free(font.chars);
    if (font.recs != nullptr)
        TraceLog(LOG_INFO, "FONT: Unloaded font with %d glyphs", font.charsCount);
}

void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing,
                Color tint)
{
    if (text == nullptr) return;
    if (font.recs == nullptr || font.chars == nullptr || font.charsCount <= 0 ||
        font.baseSize <= 0) {
        font = rl::DefaultFont();
        if (font.charsCount <= 0) return;
    }

    const float scale = fontSize / float(font.baseSize);
    const int space = GlyphIndex(font, ' ');
    int fallback = -2; // looked up on the first missing character
    float penX = position.x;
    float penY = position.y;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        int code = *p;
        if (code == '\n') {
            penX = position.x;
            penY += float(font.baseSize) * scale * 1.5f;
            continue;
        }
        int index = GlyphIndex(font, code);
        if (index < 0) {
            WarnMissingGlyph(font, code);
            if (fallback == -2) fallback = GlyphIndex(font, '?');
            index = fallback >= 0 ? fallback : space;
            if (index < 0) continue;
            if (index == space) code = ' ';
        }
        const Rectangle &source = font.recs[index];
        const CharInfo &glyph = font.chars[index];
        if (code != ' ' && font.texture.id != 0) {
            Rectangle dest{penX + float(glyph.offsetX) * scale, penY + float(glyph.offsetY) * scale,
                           source.width * scale, source.height * scale};
            DrawTexturePro(font.texture, source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
        }
        float advance = glyph.advanceX != 0 ? float(glyph.advanceX) : source.width;
        penX += advance * scale + spacing;
    }
}
