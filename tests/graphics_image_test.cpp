// Images in CPU memory: the rectangle painter's stored bytes, and what LoadImage
// accepts, converts and refuses. No window is opened.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "raylib.h"
#include "test_support.h"

namespace {

constexpr Color kBackdrop{20, 28, 48, 255};
constexpr Color kTileInner{25, 36, 62, 255};

// Compares all four channels one by one; every pixel check in this file goes through it.
bool Same(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Formats a colour as "(r,g,b,a)" for failure messages; the longest, "(255,255,255,255)", is 17
// characters plus the terminator, well within 32.
std::string Text(Color c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return text;
}

// Reads the pixel at row-major index y * width + x, as one four-byte Color. It is only meaningful
// for R8G8B8A8 data that is not null, which the callers assert or rely on first. For example,
// (16383, 0) in a 16384 × 1 image is index 16383.
Color PixelAt(const Image &image, int x, int y)
{
    return static_cast<const Color *>(image.data)[y * image.width + x];
}

// Stdout is captured only around the load, so the returned text holds just what LoadImage printed,
// such as its warning. The image itself is returned through out.
std::string CaptureLog(Image *out, const std::string &path)
{
    ::testing::internal::CaptureStdout();
    *out = LoadImage(path.c_str());
    return ::testing::internal::GetCapturedStdout();
}

// One painting case: the image's size and fill, the rectangle asked for and its colour, then the
// area expected to change and the colour stored there.
struct RectangleCase {
    const char *name;
    int width, height;
    Color base;
    int x, y, w, h;
    Color color;
    int x0, y0, x1, y1; // the painted area after clipping, end exclusive; empty if x0 == x1
    // The stored colour can differ from color: opaque WHITE over BLACK is expected as 254 in each
    // colour channel, and kTileInner over kBackdrop as one less in r, g and b.
    Color painted;
};
// Test names are enough in failure messages.
void PrintTo(const RectangleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImageDrawRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

// Every pixel of the image is checked, so a texel painted outside the clipped area fails as surely
// as one left out inside it.
TEST_P(ImageDrawRectangleTest, StoresTheBlendedColourInsideTheClippedRectangle)
{
    const RectangleCase &c = GetParam();
    // The format is asserted before reading because PixelAt assumes four bytes per pixel.
    Image image = GenImageColor(c.width, c.height, c.base);
    ASSERT_NE(image.data, nullptr);
    ASSERT_EQ(image.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    ImageDrawRectangle(&image, c.x, c.y, c.w, c.h, c.color);
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            const Color want = inside ? c.painted : c.base;
            const Color got = PixelAt(image, x, y);
            // ASSERT rather than EXPECT, so the first wrong pixel ends the test instead of
            // reporting thousands.
            ASSERT_TRUE(Same(got, want))
                << "pixel " << x << "," << y << " is " << Text(got) << ", want " << Text(want);
        }
    }
    UnloadImage(image);
}

// Clipping examples: clippedTopLeft asks for x -3..2 and y -2..2, which keeps only 0..2 on both
// axes. clippedBottomRight asks for 6..16 by 5..15 and stops at the image's edge, 8. In
// hugeOffsets, 2147483000 + 2000 passes the largest int, and nothing may be painted. A rectangle
// starting at the right edge, a negative width, or a colour of alpha 0 must leave every pixel as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageDrawRectangleTest,
    ::testing::Values(
        // The backdrop tile: the inner square lands one step below its colour.
        RectangleCase{"tile",
                      64,
                      64,
                      kBackdrop,
                      16,
                      16,
                      32,
                      32,
                      kTileInner,
                      16,
                      16,
                      48,
                      48,
                      {24, 35, 61, 255}},
        RectangleCase{
            "opaqueWhiteOnBlack", 4, 4, BLACK, 1, 1, 2, 2, WHITE, 1, 1, 3, 3, {254, 254, 254, 255}},
        RectangleCase{"clippedTopLeft",
                      8,
                      8,
                      kBackdrop,
                      -3,
                      -2,
                      5,
                      4,
                      kTileInner,
                      0,
                      0,
                      2,
                      2,
                      {24, 35, 61, 255}},
        RectangleCase{"clippedBottomRight",
                      8,
                      8,
                      kBackdrop,
                      6,
                      5,
                      10,
                      10,
                      kTileInner,
                      6,
                      5,
                      8,
                      8,
                      {24, 35, 61, 255}},
        RectangleCase{"wholeImage",
                      3,
                      2,
                      kBackdrop,
                      -100,
                      -100,
                      1000,
                      1000,
                      kTileInner,
                      0,
                      0,
                      3,
                      2,
                      {24, 35, 61, 255}},
        RectangleCase{"rightOfImage", 8, 8, kBackdrop, 8, 0, 4, 4, kTileInner, 0, 0, 0, 0, {}},
        RectangleCase{"negativeWidth", 8, 8, kBackdrop, 4, 2, -3, 3, kTileInner, 0, 0, 0, 0, {}},
        RectangleCase{"hugeOffsets",
                      8,
                      8,
                      kBackdrop,
                      2147483000,
                      2147483000,
                      2000,
                      2000,
                      kTileInner,
                      0,
                      0,
                      0,
                      0,
                      {}},
        RectangleCase{
            "transparentColour", 4, 4, kBackdrop, 0, 0, 4, 4, {255, 0, 0, 0}, 0, 0, 0, 0, {}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(GenImageColor, RefusesEmptyAndNegativeSizes)
{
    // Zero or negative sides must give no data and width 0. UnloadImage is then called on that
    // empty result as well.
    for (auto size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}}) {
        Image image = GenImageColor(size.first, size.second, WHITE);
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0);
        UnloadImage(image);
    }
}

TEST(ImageDrawRectangle, IgnoresAnEmptyImage)
{
    // Both an image with no data and a null pointer must be taken without effect.
    Image empty{};
    ImageDrawRectangle(&empty, 0, 0, 4, 4, WHITE);
    ImageDrawRectangle(nullptr, 0, 0, 4, 4, WHITE);
    EXPECT_EQ(empty.data, nullptr);
}

// A PNG holding only a header (IHDR) that claims the given size, and IEND.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height)
{
    // The standard CRC-32 that PNG chunks carry, computed bit by bit. 0u - (crc & 1u) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is XORed in only then.
    auto crc32 = [](const uint8_t *p, size_t n) {
        uint32_t crc = 0xffffffffu;
        for (size_t i = 0; i < n; i++) {
            crc ^= p[i];
            for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // Appends x most significant byte first, as PNG stores its lengths and sizes.
    auto be32 = [](std::vector<uint8_t> &v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
    };
    // A chunk is the data's length, then the type and the data, then a CRC over type and data
    // only, not over the length.
    auto chunk = [&](std::vector<uint8_t> &png, const char *type,
                     const std::vector<uint8_t> &data) {
        be32(png, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be32(png, crc32(body.data(), body.size()));
    };
    // The eight-byte PNG signature that every file of the format starts with.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk(png, "IHDR", ihdr);
    // There is no IDAT chunk, so no pixel data exists; only the header's claimed size can stop the
    // load.
    chunk(png, "IEND", {});
    return png;
}

TEST(LoadImage, RefusesOversizedHeadersWithAWarning)
{
    test::TempDir dir;
    // stb_image itself refuses the first; the others pass its checks and meet ours.
    const struct {
        uint32_t width, height;
        bool ourLimit;
    } sizes[] = {{100000, 100000, false}, {16385, 1, true}, {1, 16385, true}, {8192, 8193, true}};
    for (const auto &size : sizes) {
        const std::string path = dir.Join("big.png");
        test::WriteFileBytes(path, PngHeaderOnly(size.width, size.height));
        Image image;
        const std::string log = CaptureLog(&image, path);
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        // rfind from position 0 returns 0 only when the log starts with the warning prefix.
        EXPECT_EQ(log.rfind("WARNING: ", 0), 0u) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        if (size.ourLimit) {
            EXPECT_NE(log.find("too large"), std::string::npos) << log;
        }
    }
}

TEST(LoadImage, AcceptsTheLargestSide)
{
    test::TempDir dir;
    const std::string path = dir.Join("wide.png");
    // A one-channel row of 16384 bytes of 7. Its last pixel must come back as opaque grey (7, 7,
    // 7).
    std::vector<uint8_t> row(16384, 7);
    ASSERT_TRUE(stbi_write_png(path.c_str(), 16384, 1, 1, row.data(), 16384));
    Image image = LoadImage(path.c_str());
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.width, 16384);
    EXPECT_TRUE(Same(PixelAt(image, 16383, 0), Color{7, 7, 7, 255}));
    UnloadImage(image);
}

TEST(LoadImage, MissingAndCorruptFilesGiveAnEmptyImageAndAWarning)
{
    test::TempDir dir;
    const std::string corrupt = dir.Join("corrupt.png");
    test::WriteFileText(corrupt, "not a picture at all");
    // One path names no file and the other holds text, so both failure kinds are met.
    for (const std::string &path : {dir.Join("missing.png"), corrupt}) {
        Image image;
        const std::string log = CaptureLog(&image, path);
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(log.rfind("WARNING: ", 0), 0u) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
    }
}

// Only PNG reaches the decoder: a well-formed image of another format that stb_image
// could read is refused as the unknown type it is to a PNG loader.
TEST(LoadImage, RefusesImagesOfOtherFormats)
{
    test::TempDir dir;
    const std::string path = dir.Join("other.png");
    const unsigned char pixels[4 * 4 * 3] = {};
    // The BMP is written under a .png name, so the refusal rests on the bytes and not on the
    // extension.
    ASSERT_TRUE(stbi_write_bmp(path.c_str(), 4, 4, 3, pixels));
    Image image;
    const std::string log = CaptureLog(&image, path);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(log,
              "WARNING: IMAGE: [" + path + "] Failed to load image data: unknown image type\n");
}

TEST(LoadImage, EveryChannelCountBecomesRgba8)
{
    // Two pixels per file, in the file's own channel layout.
    const struct {
        int channels;
        std::vector<uint8_t> bytes;
        Color first, second;
    } cases[] = {
        {1, {10, 200}, {10, 10, 10, 255}, {200, 200, 200, 255}},
        {2, {10, 0, 200, 128}, {10, 10, 10, 0}, {200, 200, 200, 128}},
        {3, {1, 2, 3, 250, 251, 252}, {1, 2, 3, 255}, {250, 251, 252, 255}},
        {4, {1, 2, 3, 4, 250, 251, 252, 253}, {1, 2, 3, 4}, {250, 251, 252, 253}},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        const std::string path = dir.Join(std::to_string(c.channels) + "channels.png");
        // The last argument is the row stride in bytes: two pixels of c.channels bytes each.
        ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 1, c.channels, c.bytes.data(), 2 * c.channels));
        Image image = LoadImage(path.c_str());
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        EXPECT_TRUE(Same(PixelAt(image, 0, 0), c.first)) << Text(PixelAt(image, 0, 0));
        EXPECT_TRUE(Same(PixelAt(image, 1, 0), c.second)) << Text(PixelAt(image, 1, 0));
        UnloadImage(image);
    }
}

} // namespace
