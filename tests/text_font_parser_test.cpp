// Reading glyph boxes out of image-font images, well-formed and broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_font/image_font_layout.h"
#include "raylib_tools.h"

namespace {

const Color kKey = MAGENTA;

// Fixture images from rows of characters: 'm' is the key colour, '.' a clear
// (0, 0, 0, 0) pixel, 'k' magenta with alpha 254, anything else opaque white.
std::vector<unsigned char> Paint(const std::vector<std::string> &rows)
{
    std::vector<unsigned char> rgba;
    for (const std::string &row : rows) {
        for (char c : row) {
            Color color = WHITE;
            if (c == 'm') color = kKey;
            if (c == '.') color = BLANK;
            if (c == 'k') color = Color{255, 0, 255, 254};
            rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
        }
    }
    return rgba;
}

struct Box {
    int x, y, width, height;
    bool operator==(const Box &) const = default;
};

std::vector<Box> Boxes(const rl::ImageFontLayout &layout)
{
    std::vector<Box> boxes;
    for (int i = 0; i < layout.glyphCount; i++) {
        const rl::GlyphBox &g = layout.glyphs[i];
        boxes.push_back(Box{g.x, g.y, g.width, g.height});
    }
    return boxes;
}

void PrintTo(const Box &b, std::ostream *os)
{
    *os << "{" << b.x << "," << b.y << "," << b.width << "," << b.height << "}";
}

struct LayoutCase {
    const char *name;
    std::vector<std::string> rows;
    int gapX, gapY, glyphHeight;
    std::vector<Box> boxes;
};

class WellFormed : public testing::TestWithParam<LayoutCase> {};

TEST_P(WellFormed, FindsEveryGlyphBox)
{
    const LayoutCase &c = GetParam();
    std::vector<unsigned char> rgba = Paint(c.rows);
    static rl::ImageFontLayout layout;
    ASSERT_TRUE(
        rl::ParseImageFont(rgba.data(), int(c.rows[0].size()), int(c.rows.size()), kKey, &layout))
        << layout.problem;
    EXPECT_STREQ(layout.problem, "");
    EXPECT_EQ(layout.gapX, c.gapX);
    EXPECT_EQ(layout.gapY, c.gapY);
    EXPECT_EQ(layout.glyphHeight, c.glyphHeight);
    EXPECT_EQ(Boxes(layout), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    ImageFont, WellFormed,
    testing::Values(
        // Gaps of 1 from a first glyph pixel at (1, 1); glyphs of varying width, two
        // rows, the second row shorter. Clear pixels belong to glyphs.
        LayoutCase{"GapsOfOne",
                   {"mmmmmmmmmm", //
                    "m##m#m###m", //
                    "m#.m.m#.#m", //
                    "mmmmmmmmmm", //
                    "m.mmmmmmmm", //
                    "m#mmmmmmmm", //
                    "mmmmmmmmmm"},
                   1,
                   1,
                   2,
                   {{1, 1, 2, 2}, {4, 1, 1, 2}, {6, 1, 3, 2}, {1, 4, 1, 2}}},
        // Horizontal gap 2, vertical gap 1. After a key pixel ends the row, the glyph
        // at x = 10 is not read; nor is anything between the rows.
        LayoutCase{"UnequalGaps",
                   {"mmmmmmmmmmmm", //
                    "mm##mm#mmm#m", //
                    "mm##mm#mmm#m", //
                    "mmmm#mmmmmmm", //
                    "mm#mmmmmmmmm", //
                    "mm#mmmmmmmmm", //
                    "mmmmmmmmmmmm"},
                   2,
                   1,
                   2,
                   {{2, 1, 2, 2}, {6, 1, 1, 2}, {2, 4, 1, 2}}},
        // A glyph that starts where the previous one ended plus one gap, even when
        // the rows below its top line differ from the first glyph's.
        LayoutCase{"OnlyTheTopLineSetsTheWidth",
                   {"mmmmmmm", //
                    "m#m##mm", //
                    "m#mmmmm", //
                    "mmmmmmm"},
                   1,
                   1,
                   2,
                   {{1, 1, 1, 2}, {3, 1, 2, 2}}},
        // The key is compared on all four bytes: magenta with alpha 254 is a glyph pixel.
        LayoutCase{"NearKeyIsGlyph",
                   {"mmmmm", //
                    "mkk#m", //
                    "mmmmm"},
                   1,
                   1,
                   1,
                   {{1, 1, 3, 1}}},
        // No horizontal gap: each row holds one glyph, since the key pixel that ends
        // a glyph is where the next one would start.
        LayoutCase{"NoHorizontalGap",
                   {"mmm", //
                    "##m", //
                    "mmm", //
                    "#m#", //
                    "mmm"},
                   0,
                   1,
                   1,
                   {{0, 1, 2, 1}, {0, 3, 1, 1}}},
        // A bottom margin taller than the gap: the extra row starts on a key pixel and
        // holds no glyph, which is no fault.
        LayoutCase{"TallBottomMargin",
                   {"mmmm", //
                    "m##m", //
                    "mmmm", //
                    "mmmm", //
                    "mmmm"},
                   1,
                   1,
                   1,
                   {{1, 1, 2, 1}}}),
    [](const testing::TestParamInfo<LayoutCase> &p) { return std::string(p.param.name); });

struct BrokenCase {
    const char *name;
    std::vector<std::string> rows;
    bool usable;         // glyphs are kept
    int glyphCount;      // how many
    const char *problem; // part of the message
};

class Broken : public testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, SaysWhatIsWrong)
{
    const BrokenCase &c = GetParam();
    std::vector<unsigned char> rgba = Paint(c.rows);
    static rl::ImageFontLayout layout;
    EXPECT_EQ(
        rl::ParseImageFont(rgba.data(), int(c.rows[0].size()), int(c.rows.size()), kKey, &layout),
        c.usable);
    EXPECT_EQ(layout.glyphCount, c.glyphCount);
    EXPECT_NE(std::string(layout.problem).find(c.problem), std::string::npos) << layout.problem;
}

INSTANTIATE_TEST_SUITE_P(
    ImageFont, Broken,
    testing::Values(
        BrokenCase{"AllKey", {"mmm", "mmm"}, false, 0, "no glyph"},
        BrokenCase{"OneKeyPixel", {"m"}, false, 0, "no glyph"},
        BrokenCase{"OneGlyphPixel", {"#"}, false, 0, "no key pixel below"},
        BrokenCase{
            "NoKeyBelowFirstGlyph", {"mmmm", "m#mm", "m#mm"}, false, 0, "no key pixel below"},
        BrokenCase{"FirstGlyphRunsToRightEdge",
                   {"mmmm", "m###", "mmmm"},
                   false,
                   0,
                   "no key pixel right of the glyph at (1, 1)"},
        BrokenCase{"LaterGlyphRunsToRightEdge",
                   {"mmmmm", "m#m##", "mmmmm"},
                   false,
                   0,
                   "right of the glyph at (3, 1)"},
        BrokenCase{"SecondRowGlyphRunsToRightEdge",
                   {"mmmm", "m#mm", "mmmm", "m###", "mmmm"},
                   false,
                   0,
                   "right of the glyph at (1, 3)"},
        // The second glyph row starts at y = 4 but needs rows 4 and 5 of a 5-row image.
        BrokenCase{"RowPastBottom",
                   {"mmmmmm", "m#m##m", "m#m##m", "mmmmmm", "m#mmmm"},
                   true,
                   2,
                   "runs past the image bottom"}),
    [](const testing::TestParamInfo<BrokenCase> &p) { return std::string(p.param.name); });

// One row of `count` one-pixel glyphs, gaps of 1.
std::vector<unsigned char> RowOfGlyphs(int count, int *width)
{
    std::string top(size_t(count) * 2 + 1, 'm'), glyphs = top;
    for (int i = 0; i < count; i++) glyphs[size_t(i) * 2 + 1] = '#';
    *width = int(top.size());
    return Paint({top, glyphs, top});
}

TEST(ImageFont, KeepsAtMost256Glyphs)
{
    static rl::ImageFontLayout layout;
    int width = 0;
    std::vector<unsigned char> exact = RowOfGlyphs(256, &width);
    ASSERT_TRUE(rl::ParseImageFont(exact.data(), width, 3, kKey, &layout));
    EXPECT_EQ(layout.glyphCount, 256);
    EXPECT_STREQ(layout.problem, "");

    std::vector<unsigned char> more = RowOfGlyphs(300, &width);
    ASSERT_TRUE(rl::ParseImageFont(more.data(), width, 3, kKey, &layout));
    EXPECT_EQ(layout.glyphCount, 256);
    EXPECT_EQ(layout.glyphs[255].x, 1 + 255 * 2);
    EXPECT_NE(std::string(layout.problem).find("more than 256 glyphs"), std::string::npos);
}

TEST(ImageFont, EmptyImage)
{
    static rl::ImageFontLayout layout;
    unsigned char pixel[4] = {255, 255, 255, 255};
    EXPECT_FALSE(rl::ParseImageFont(nullptr, 4, 4, kKey, &layout));
    EXPECT_FALSE(rl::ParseImageFont(pixel, 0, 1, kKey, &layout));
    EXPECT_FALSE(rl::ParseImageFont(pixel, 1, -1, kKey, &layout));
    EXPECT_NE(std::string(layout.problem).find("empty"), std::string::npos);
}

// A wide image of key colour: a lone glyph near its far corner, or none at all.
TEST(ImageFont, VeryLargeImage)
{
    const int width = 20000, height = 20;
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 255;
        rgba[i + 1] = 0;
        rgba[i + 2] = 255;
        rgba[i + 3] = 255;
    }
    static rl::ImageFontLayout layout;
    EXPECT_FALSE(rl::ParseImageFont(rgba.data(), width, height, kKey, &layout));

    unsigned char *glyph = &rgba[(size_t(18) * width + 19990) * 4];
    glyph[1] = 255; // white
    ASSERT_TRUE(rl::ParseImageFont(rgba.data(), width, height, kKey, &layout)) << layout.problem;
    EXPECT_EQ(layout.gapX, 19990);
    EXPECT_EQ(layout.gapY, 18);
    EXPECT_EQ(layout.glyphHeight, 1);
    EXPECT_EQ(Boxes(layout), (std::vector<Box>{{19990, 18, 1, 1}}));
}

} // namespace
