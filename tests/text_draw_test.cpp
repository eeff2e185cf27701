// DrawTextEx and the font loaders on the real layer: pixels read back from a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raylib_tools.h"
#include "test_support.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct Frame {
    std::vector<unsigned char> rgba;
    Color At(int x, int y) const
    {
        const unsigned char *p = &rgba[(size_t(y) * kWidth + x) * 4];
        return Color{p[0], p[1], p[2], p[3]};
    }
};

void Capture(const unsigned char *rgba, int width, int height, void *user)
{
    static_cast<Frame *>(user)->rgba.assign(rgba, rgba + size_t(width) * height * 4);
}

class TextDraw : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        InitWindow(kWidth, kHeight, "text");
        SetVirtualClock(true);
    }
    static void TearDownTestSuite() { CloseWindow(); }

    // One frame cleared to black, with `draw` run inside it.
    template <typename Draw> Frame Render(Draw draw)
    {
        Frame frame;
        SetFrameReadback(Capture, &frame);
        BeginDrawing();
        ClearBackground(BLACK);
        draw();
        EndDrawing();
        SetFrameReadback(nullptr, nullptr);
        return frame;
    }

    test::TempDir dir;
};

// A 4-pixel-high fixture font with gaps of 1, saved as PNG: code 32 is 3 wide and
// solid red (a space is never drawn, so red must never show); code 33 is 2 wide,
// white, with one key pixel inside it that must come out clear; code 34 is 1 wide
// in (200, 100, 50).
std::string WriteFixtureFont(const std::string &path)
{
    const std::vector<std::string> rows = {
        "mmmmmmmmmm", //
        "mrrrmwwmcm", //
        "mrrrmwwmcm", //
        "mrrrmwmmcm", //
        "mrrrmwwmcm", //
        "mmmmmmmmmm",
    };
    test::Rgba image;
    image.width = int(rows[0].size());
    image.height = int(rows.size());
    for (const std::string &row : rows) {
        for (char c : row) {
            Color color = c == 'm'   ? MAGENTA
                          : c == 'r' ? Color{255, 0, 0, 255}
                          : c == 'c' ? Color{200, 100, 50, 255}
                                     : WHITE;
            image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
        }
    }
    EXPECT_TRUE(test::WritePng(path, image));
    return path;
}

struct Box {
    int x, y, width, height;
    Color color;
    int holeX = -1, holeY = -1, holeSize = 0; // a square inside that stays black
};

// Every pixel of the frame is black except the boxes, which hold their colour
// (±1 where a tint multiplies: llvmpipe rounds the product).
void ExpectOnly(const Frame &frame, const std::vector<Box> &boxes, int tolerance)
{
    ASSERT_EQ(frame.rgba.size(), size_t(kWidth) * kHeight * 4);
    int mismatches = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            Color want = BLACK;
            for (const Box &b : boxes) {
                bool inside = x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
                bool hole = x >= b.holeX && x < b.holeX + b.holeSize && y >= b.holeY &&
                            y < b.holeY + b.holeSize;
                if (inside && !hole) want = b.color;
            }
            Color got = frame.At(x, y);
            bool same = std::abs(got.r - want.r) <= tolerance &&
                        std::abs(got.g - want.g) <= tolerance &&
                        std::abs(got.b - want.b) <= tolerance;
            if (!same && mismatches++ < 8) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got.r) << " "
                              << int(got.g) << " " << int(got.b) << ", want " << int(want.r) << " "
                              << int(want.g) << " " << int(want.b);
            }
        }
    }
}

TEST_F(TextDraw, FixtureFontAtTwiceItsSize)
{
    Font font = LoadFont(WriteFixtureFont(dir.Join("fixture.png")).c_str());
    ASSERT_EQ(font.baseSize, 4);
    ASSERT_EQ(font.charsCount, 3);
    EXPECT_FALSE(rl::IsDefaultFont(font));

    // Scale 2, spacing 3: '!' advances 2 × 2 + 3, '"' 1 × 2 + 3, ' ' 3 × 2 + 3.
    Frame frame = Render([&] { DrawTextEx(font, "!\" !", Vector2{10, 20}, 8, 3, WHITE); });
    ExpectOnly(frame,
               {{10, 20, 4, 8, WHITE, 12, 24, 2},
                {17, 20, 2, 8, Color{200, 100, 50, 255}},
                {31, 20, 4, 8, WHITE, 33, 24, 2}},
               0);

    // The tint multiplies the glyph's colours.
    const Color tint{128, 255, 64, 255};
    frame = Render([&] { DrawTextEx(font, "\"!", Vector2{5.0f, 3.0f}, 12, 0, tint); });
    ExpectOnly(frame, {{5, 3, 3, 12, Color{100, 100, 13, 255}}, {8, 3, 6, 12, tint, 11, 9, 3}}, 1);
    UnloadFont(font);
}

// A code the font lacks (and no '?' to stand in) moves the pen as a space does.
TEST_F(TextDraw, MissingCodeAdvancesLikeASpace)
{
    const std::string file = WriteFixtureFont(dir.Join("fixture.png"));
    Font font = LoadFont(file.c_str());
    testing::internal::CaptureStdout();
    Frame frame = Render([&] { DrawTextEx(font, "~!", Vector2{10, 20}, 4, 1, WHITE); });
    std::string log = testing::internal::GetCapturedStdout();
    // The warning names the font's file, so a too-short font can be traced to it.
    EXPECT_NE(log.find("WARNING: FONT: [" + file +
                       "] Font with 3 glyphs (codes 32 to 34) has no glyph for code 126"),
              std::string::npos)
        << log;
    ExpectOnly(frame, {{14, 20, 2, 4, WHITE, 15, 22, 1}}, 0);
    // Reported once per font.
    testing::internal::CaptureStdout();
    Render([&] { DrawTextEx(font, "~", Vector2{10, 20}, 4, 1, WHITE); });
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("WARNING"), std::string::npos);
    UnloadFont(font);
}

// Fonts that can't be read give the default font and a WARNING that names the file.
TEST_F(TextDraw, UnreadableFontsGiveTheDefaultFont)
{
    std::string allKey = dir.Join("blank.png");
    test::Rgba blank{4, 4, std::vector<uint8_t>(64, 0)};
    for (size_t i = 0; i < blank.pixels.size(); i += 4) {
        blank.pixels[i] = blank.pixels[i + 2] = blank.pixels[i + 3] = 255;
    }
    ASSERT_TRUE(test::WritePng(allKey, blank));
    std::string notImage = dir.Join("text.png");
    test::WriteFileText(notImage, "not a picture");

    struct Case {
        std::string file;
        const char *why;
    } cases[] = {{dir.Join("missing.png"), "Could not be read"},
                 {notImage, "Could not be read"},
                 {allKey, "no glyph"},
                 {dir.Join("font.ttf"), "not supported"},
                 {dir.Join("FONT.FNT"), "not supported"}};
    const unsigned int defaultId = GetFontDefault().texture.id;
    ASSERT_NE(defaultId, 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        Font font = LoadFont(c.file.c_str());
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(font.baseSize, 10);
        EXPECT_EQ(font.texture.id, defaultId);
        EXPECT_TRUE(rl::IsDefaultFont(font));
        EXPECT_NE(log.find("WARNING: FONT: [" + c.file + "]"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
    }
}

// The default font at twice its base size is 20 pixels high: its bar fills the box.
TEST_F(TextDraw, DefaultFontAtTwiceItsSize)
{
    Font font = LoadFont("no-such-font.png");
    ASSERT_EQ(font.baseSize, 10);
    ASSERT_EQ(font.charsCount, 95);
    EXPECT_EQ(font.chars[0].value, 32);
    EXPECT_EQ(font.chars[94].value, 126);

    // Unloading the default font leaves it working.
    UnloadFont(font);
    UnloadFont(GetFontDefault());
    Frame frame = Render([&] { DrawTextEx(font, "|", Vector2{10, 20}, 20, 2, WHITE); });
    ExpectOnly(frame, {{10, 20, 2, 20, WHITE}}, 0);

    // A glyph's advance is its box width: '|' is 1 wide, so at scale 2 with spacing 2
    // the second bar starts 4 pixels after the first.
    frame = Render([&] { DrawTextEx(GetFontDefault(), "||", Vector2{10, 20}, 20, 2, WHITE); });
    ExpectOnly(frame, {{10, 20, 2, 20, WHITE}, {14, 20, 2, 20, WHITE}}, 0);
}

} // namespace
