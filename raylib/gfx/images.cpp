// images.cpp - images in CPU memory: loading through stb_image, plain colour images
// and the rectangle painter. Every image here is 8-bit RGBA, rows from the top, and
// its pixels live in one malloc'd block that UnloadImage frees.
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/gfx.h"
#include "raylib_tools.h"

namespace {

bool SizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= rl::kMaxImageSide && height <= rl::kMaxImageSide &&
           width * height <= rl::kMaxImagePixels;
}

// stb_image is handed PNG files alone. The intro loads nothing else, and stb_image
// 2.27's other decoders hold faults that a hostile file reaches (a JPEG's Huffman
// table counts are not checked, and it writes past the table's end). A file that
// opens and does not start with the PNG signature is what stb calls "unknown image
// type", as the browser's PNG-only stb does; a file that does not open is left to stb
// to report.
bool StartsLikePng(const char *fileName)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::FILE *file = std::fopen(fileName, "rb");
    if (!file) return true;
    unsigned char head[sizeof kSignature] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0;
}

// Source over destination in 1/256 steps, alpha blended like the colours. src.a + 1
// stands for the source's weight so that an opaque source weighs a full 256.
Color BlendOver(Color dst, Color src)
{
    if (src.a == 0) return dst;
    if (src.a == 255) return src;
    const unsigned int weight = src.a + 1u;
    const unsigned int rest = (256u - weight) * dst.a;
    const unsigned int outA = (weight * 256u + rest) >> 8;
    if (outA == 0) return Color{0, 0, 0, 0};
    auto channel = [&](unsigned int s, unsigned int d) {
        return static_cast<unsigned char>(((s * weight * 256u + d * rest) / outA) >> 8);
    };
    return Color{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b),
                 static_cast<unsigned char>(outA)};
}

// A colour multiplied by a tint, byte products divided by 256.
Color Tinted(Color c, Color tint)
{
    auto mul = [](unsigned int a, unsigned int b) {
        return static_cast<unsigned char>((a * b) >> 8);
    };
    return Color{mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a)};
}

} // namespace

Image LoadImage(const char *fileName)
{
    Image image{};
    if (!fileName) {
        TraceLog(LOG_WARNING, "IMAGE: Failed to load image data: no file name");
        return image;
    }
    // The header first, so that an absurd size never reaches an allocation.
    int width = 0, height = 0, channels = 0;
    if (!StartsLikePng(fileName)) {
        TraceLog(LOG_WARNING, "IMAGE: [%s] Failed to load image data: unknown image type",
                 fileName);
        return image;
    }
    if (!stbi_info(fileName, &width, &height, &channels)) {
        TraceLog(LOG_WARNING, "IMAGE: [%s] Failed to load image data: %s", fileName,
                 stbi_failure_reason());
        return image;
    }
    if (!SizeAllowed(width, height)) {
        TraceLog(
            LOG_WARNING,
            "IMAGE: [%s] Image of %d x %d pixels is too large (limit %d per side, %lld pixels)",
            fileName, width, height, rl::kMaxImageSide, rl::kMaxImagePixels);
        return image;
    }
    unsigned char *pixels = stbi_load(fileName, &width, &height, &channels, 4);
    if (!pixels) {
        TraceLog(LOG_WARNING, "IMAGE: [%s] Failed to load image data: %s", fileName,
                 stbi_failure_reason());
        return image;
    }
    if (!SizeAllowed(width, height)) { // the file changed under us
        stbi_image_free(pixels);
        TraceLog(LOG_WARNING, "IMAGE: [%s] Failed to load image data: size changed", fileName);
        return image;
    }
    image.data = pixels; // stb_image allocates with malloc, so UnloadImage's free fits
    image.width = width;
    image.height = height;
    image.mipmaps = 1;
    image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    TraceLog(LOG_INFO, "IMAGE: [%s] Data loaded successfully (%dx%d, %d channels in file)",
             fileName, width, height, channels);
    return image;
}

Image GenImageColor(int width, int height, Color color)
{
    Image image{};
    if (!SizeAllowed(width, height)) {
        TraceLog(LOG_WARNING, "IMAGE: Cannot generate an image of %d x %d pixels", width, height);
        return image;
    }
    const size_t count = size_t(width) * size_t(height);
    Color *pixels = static_cast<Color *>(std::malloc(count * sizeof(Color)));
    if (!pixels) return image;
    for (size_t i = 0; i < count; i++) pixels[i] = color;
    image.data = pixels;
    image.width = width;
    image.height = height;
    image.mipmaps = 1;
    image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    return image;
}

void ImageDrawRectangle(Image *dst, int posX, int posY, int width, int height, Color color)
{
    if (!dst || !dst->data || dst->width <= 0 || dst->height <= 0) return;
    if (dst->format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
        TraceLog(LOG_WARNING, "IMAGE: Rectangle drawing needs an 8-bit RGBA image");
        return;
    }
    // Clip to the image, in 64 bits so that huge arguments cannot overflow.
    long long x0 = posX, y0 = posY;
    long long x1 = x0 + width, y1 = y0 + height;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > dst->width) x1 = dst->width;
    if (y1 > dst->height) y1 = dst->height;
    if (x0 >= x1 || y0 >= y1) return;

    // The colour goes through a white tint, as every image draw does.
    const Color src = Tinted(color, WHITE);
    Color *pixels = static_cast<Color *>(dst->data);
    for (long long y = y0; y < y1; y++) {
        Color *row = pixels + y * dst->width;
        for (long long x = x0; x < x1; x++) row[x] = BlendOver(row[x], src);
    }
}

void UnloadImage(Image image)
{
    std::free(image.data);
}
