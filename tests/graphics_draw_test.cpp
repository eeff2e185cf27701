// Pixels of the 2D renderer: where DrawTexturePro puts each texel, render textures
// and their orientation, and the bytes that alpha blending leaves.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "graphics_window.h"
#include "raylib.h"

namespace {

using gfx::RenderFrame;

// Clear colour for every window frame; its blue of 60 differs from the blue of 200 in every texel,
// so an exact pixel match can always tell a texel from the background.
constexpr Color kBackground{20, 40, 60, 255};

// A 4 × 3 texture whose twelve texels all differ: texel (x, y) = (10 + 60x, 20 + 70y, 200, 255).
Color Texel(int x, int y)
{
    // Red steps by 60 across and green by 70 down, so all twelve texels differ and every channel
    // fits in a byte: Texel(3, 2) is (190, 160, 200, 255), the largest.
    return Color{static_cast<unsigned char>(10 + 60 * x), static_cast<unsigned char>(20 + 70 * y),
                 200, 255};
}
// Pixels are pushed top row first, left to right, so texel (x, y) sits at index 4y + x of the
// vector handed to gfx::MakeTexture.
Texture2D MakeAsymmetricTexture()
{
    std::vector<Color> pixels;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) pixels.push_back(Texel(x, y));
    return gfx::MakeTexture(4, 3, pixels);
}

// Formats four channel bytes as "(r,g,b,a)" for failure messages; the longest result,
// "(255,255,255,255)", is 17 characters, well inside the 32-byte buffer.
std::string Text(const uint8_t *p)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", p[0], p[1], p[2], p[3]);
    return text;
}

// Exact comparison of all four channels with no tolerance, so it suits only pixels that blending
// cannot round.
bool Is(const uint8_t *p, Color c)
{
    return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == c.a;
}

struct ProCase {
    const char *name;
    Rectangle source;
    Rectangle dest;
    Vector2 origin;
    // Degrees, as DrawTexturePro takes them; the cases use 0, 90, 180 and -90.
    float rotation;
    // For a window pixel centre, the texel it must show, or false if it must show
    // the background.
    std::function<bool(float x, float y, int *tx, int *ty)> expect;
};
// Test names are enough in failure messages.
void PrintTo(const ProCase &c, std::ostream *os)
{
    *os << c.name;
}

// Texel of a 2×-scaled, unturned quad whose top-left is (left, top).
std::function<bool(float, float, int *, int *)> Scaled(float left, float top, int columns, int rows,
                                                       std::function<void(int *, int *)> map)
{
    // The returned predicate measures the pixel centre from the quad's top-left and accepts it
    // only inside the half-open box of 2·columns by 2·rows; each texel then covers a 2 × 2 block.
    // Pixel centre (13.5, 20.5) with left 10 and top 20 gives lx 3.5, ly 0.5, so texel (1, 0).
    return [=](float x, float y, int *tx, int *ty) {
        const float lx = x - left, ly = y - top;
        if (lx < 0 || ly < 0 || lx >= 2.0f * columns || ly >= 2.0f * rows) return false;
        *tx = int(lx / 2);
        *ty = int(ly / 2);
        // map runs after the unmirrored index is found, so a case can flip or offset it; for a
        // plain upright case it does nothing.
        map(tx, ty);
        return true;
    };
}

class DrawTextureProTest : public ::testing::TestWithParam<ProCase> {};

TEST_P(DrawTextureProTest, PutsEveryTexelWhereExpected)
{
    const ProCase &c = GetParam();
    Texture2D texture = MakeAsymmetricTexture();
    // Id 0 means the texture could not be made, and every pixel check below would then be
    // meaningless.
    ASSERT_NE(texture.id, 0u);
    // The frame's pixels are read back when RenderFrame returns, so the texture can be unloaded
    // right after.
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        DrawTexturePro(texture, c.source, c.dest, c.origin, c.rotation, WHITE);
    });
    UnloadTexture(texture);
    // The scan below covers the whole frame, so the expectation is checked against every window
    // pixel.
    ASSERT_EQ(frame.width, gfx::kWindowWidth);
    int drawn = 0;
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            int tx = 0, ty = 0;
            // Quad edges here lie on whole or half coordinates, and pixel centres at .5 never sit
            // on the integer edges, so coverage of each pixel is unambiguous.
            const bool inside = c.expect(x + 0.5f, y + 0.5f, &tx, &ty);
            const Color want = inside ? Texel(tx, ty) : kBackground;
            drawn += inside;
            // ASSERT stops at the first wrong pixel, so one misplaced quad reports one pixel
            // instead of hundreds.
            ASSERT_TRUE(Is(frame.At(x, y), want))
                << "pixel " << x << "," << y << " is " << Text(frame.At(x, y))
                << (inside ? ", want texel " + std::to_string(tx) + "," + std::to_string(ty)
                           : ", want background");
        }
    }
    // Without this, a case whose predicate never matched would pass on a frame that shows only the
    // background.
    EXPECT_GT(drawn, 0);
}

// Each case's name becomes its test name through the last argument. For the origin case, origin
// (3, 5) is subtracted from the destination (10, 20), which puts the top-left at (7, 15). For
// negative width, texel column 0 appears at the right, so tx becomes 3 − tx.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextureProTest,
    ::testing::Values(
        ProCase{"upright",
                {0, 0, 4, 3},
                {10, 20, 8, 6},
                {0, 0},
                0,
                Scaled(10, 20, 4, 3, [](int *, int *) {})},
        ProCase{"originShiftsTheQuad",
                {0, 0, 4, 3},
                {10, 20, 8, 6},
                {3, 5},
                0,
                Scaled(7, 15, 4, 3, [](int *, int *) {})},
        ProCase{"negativeWidthMirrors",
                {0, 0, -4, 3},
                {10, 20, 8, 6},
                {0, 0},
                0,
                Scaled(10, 20, 4, 3, [](int *tx, int *) { *tx = 3 - *tx; })},
        ProCase{"negativeHeightFlips",
                {0, 0, 4, -3},
                {10, 20, 8, 6},
                {0, 0},
                0,
                Scaled(10, 20, 4, 3, [](int *, int *ty) { *ty = 2 - *ty; })},
        // |width| columns from source.x, read right to left: columns 2, 1.
        ProCase{"mirroredPart",
                {1, 1, -2, 2},
                {10, 20, 4, 4},
                {0, 0},
                0,
                Scaled(10, 20, 2, 2,
                       [](int *tx, int *ty) {
                           *tx = 2 - *tx;
                           *ty = 1 + *ty;
                       })},
        // Turned 90° clockwise about its top-left at (40, 10): the top edge points down,
        // the left edge points left, so the quad covers x 34..40, y 10..18.
        ProCase{"turned90AboutTopLeft",
                {0, 0, 4, 3},
                {40, 10, 8, 6},
                {0, 0},
                90,
                [](float x, float y, int *tx, int *ty) {
                    // Turned clockwise, the quad's x axis runs down the screen and its y axis to
                    // the left; pixel centre (35.5, 11.5) gives along 1.5 and across 4.5, so texel
                    // (0, 2).
                    const float along = y - 10, across = 40 - x; // quad x, quad y
                    // The same half-open bounds as Scaled: 8 pixels along and 6 across, the
                    // destination's size.
                    if (along < 0 || across < 0 || along >= 8 || across >= 6) return false;
                    *tx = int(along / 2);
                    *ty = int(across / 2);
                    return true;
                }},
        // Half a turn about its centre: the same box, every texel mirrored both ways.
        ProCase{"turned180AboutCentre",
                {0, 0, 4, 3},
                {30, 30, 8, 6},
                {4, 3},
                180,
                Scaled(26, 27, 4, 3,
                       [](int *tx, int *ty) {
                           *tx = 3 - *tx;
                           *ty = 2 - *ty;
                       })},
        // A quarter turn back (−90 = 270) about the centre (4, 3) placed at (50, 40).
        ProCase{"turnedMinus90AboutCentre",
                {0, 0, 4, 3},
                {50, 40, 8, 6},
                {4, 3},
                -90,
                [](float x, float y, int *tx, int *ty) {
                    // Counter-clockwise: quad x runs up the screen, quad y to the right.
                    const float along = 4 - (y - 40), across = 3 + (x - 50);
                    // along runs from 8 at y 36 down to 0 at y 44, and across from 0 at x 47 to 6
                    // at x 53; pixel centre (47.5, 43.5) gives along 0.5, across 0.5, texel (0,
                    // 0), at the bottom-left.
                    if (along < 0 || across < 0 || along >= 8 || across >= 6) return false;
                    *tx = int(along / 2);
                    *ty = int(across / 2);
                    return true;
                }}),
    [](const auto &p) { return std::string(p.param.name); });

// DrawTextureRec puts the source rectangle at the position one texel per pixel. The first draw
// copies columns 1 and 2 of all three rows to (5, 6); the second draws row 1 with a width of −4,
// so its columns arrive right to left.
TEST(DrawTextureRec, DrawsThePartAtItsNaturalSizeAndMirrors)
{
    Texture2D texture = MakeAsymmetricTexture();
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        DrawTextureRec(texture, Rectangle{1, 0, 2, 3}, Vector2{5, 6}, WHITE);
        DrawTextureRec(texture, Rectangle{0, 1, -4, 1}, Vector2{20, 6}, WHITE);
    });
    UnloadTexture(texture);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2; x++) EXPECT_TRUE(Is(frame.At(5 + x, 6 + y), Texel(1 + x, y)));
    // Window pixel (20 + x, 6) shows column 3 − x, so column 3 sits leftmost.
    for (int x = 0; x < 4; x++) EXPECT_TRUE(Is(frame.At(20 + x, 6), Texel(3 - x, 1)));
    // One pixel past each edge of both draws: right of and below the first, right of and below the
    // second.
    EXPECT_TRUE(Is(frame.At(7, 6), kBackground));
    EXPECT_TRUE(Is(frame.At(5, 9), kBackground));
    EXPECT_TRUE(Is(frame.At(24, 6), kBackground));
    EXPECT_TRUE(Is(frame.At(20, 7), kBackground));
}

// The tint multiplies each texel channel by tint/255: red 200 × 255/255 stays 200, green 100 ×
// 128/255 is about 50, and blue 50 × 0 is 0.
TEST(DrawRectangle, FillsExactlyItsPixelsAndTintMultipliesTextures)
{
    Texture2D white = gfx::MakeTexture(1, 1, {Color{255, 255, 255, 255}});
    Texture2D grey = gfx::MakeTexture(1, 1, {Color{200, 100, 50, 255}});
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        // Covers x 3 to 7 and y 4 to 5; the check scans a margin around it, so a pixel too many on
        // any side fails.
        DrawRectangle(3, 4, 5, 2, Color{250, 1, 2, 255});
        DrawTexturePro(grey, {0, 0, 1, 1}, {30, 4, 2, 2}, {0, 0}, 0, Color{255, 128, 0, 255});
    });
    UnloadTexture(white);
    UnloadTexture(grey);
    for (int y = 2; y < 8; y++) {
        for (int x = 1; x < 10; x++) {
            const bool inside = x >= 3 && x < 8 && y >= 4 && y < 6;
            EXPECT_TRUE(Is(frame.At(x, y), inside ? Color{250, 1, 2, 255} : kBackground))
                << x << "," << y << " " << Text(frame.At(x, y));
        }
    }
    // 100 × 128/255 = 50.2: exact maths rounds to 50.
    const uint8_t *tinted = frame.At(30, 4);
    // A tint channel of 255 leaves the texel channel unchanged.
    EXPECT_EQ(tinted[0], 200);
    EXPECT_NEAR(tinted[1], 50, 1); // llvmpipe may round the product either way
    // A tint channel of 0 removes the channel whatever the texel holds.
    EXPECT_EQ(tinted[2], 0);
}

TEST(RenderTexture, IsStoredBottomUpAndDrawsBackUprightAtTwiceItsSize)
{
    // A size whose texels are all distinct and not square, so a flip or a turn of the stored image
    // would show.
    RenderTexture2D target = LoadRenderTexture(4, 3);
    ASSERT_NE(target.id, 0u);
    EXPECT_EQ(target.texture.width, 4);
    EXPECT_EQ(target.texture.height, 3);
    ASSERT_NE(target.texture.id, 0u);
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        BeginTextureMode(target);
        // Each texel is drawn as a 1 × 1 rectangle, so the render texture should hold exactly the
        // asymmetric pattern.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) DrawRectangle(x, y, 1, 1, Texel(x, y));
        EndTextureMode();
        // Source height −3 turns the bottom-up storage the right way round; the destination is
        // twice the size, so each texel covers 2 × 2 window pixels.
        DrawTexturePro(target.texture, Rectangle{0, 0, 4, -3}, Rectangle{0, 0, 8, 6}, {0, 0}, 0,
                       WHITE);
    });
    // Texture mode draws in the texture's own pixels, y down.
    test::Rgba drawn = gfx::ReadRenderTexture(target);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) EXPECT_TRUE(Is(drawn.At(x, y), Texel(x, y))) << x << "," << y;
    // What was drawn at y = 0 is the texture's last row in memory.
    test::Rgba stored = gfx::ReadRenderTextureStored(target);
    // Drawn row 0 is stored row 2, and stored row 0 holds drawn row 2, so stored (3, 0) is
    // Texel(3, 2).
    EXPECT_TRUE(Is(stored.At(0, 2), Texel(0, 0)));
    EXPECT_TRUE(Is(stored.At(3, 0), Texel(3, 2)));
    // The negative source height shows it upright: each texel a 2 × 2 block.
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 10; x++) {
            const Color want = x < 8 && y < 6 ? Texel(x / 2, y / 2) : kBackground;
            EXPECT_TRUE(Is(frame.At(x, y), want)) << x << "," << y << " " << Text(frame.At(x, y));
        }
    }
    UnloadRenderTexture(target);
}

TEST(RenderTexture, KeepsItsPixelsBetweenFramesAndStartsTransparent)
{
    RenderTexture2D target = LoadRenderTexture(8, 8);
    ASSERT_NE(target.id, 0u);
    // Before anything is drawn into it, a new render texture reads as fully transparent black.
    EXPECT_TRUE(Is(gfx::ReadRenderTexture(target).At(5, 5), BLANK));
    // The first frame fills only the top-left 4 × 4 quarter.
    RenderFrame([&] {
        BeginTextureMode(target);
        DrawRectangle(0, 0, 4, 4, Color{1, 2, 3, 255});
        EndTextureMode();
    });
    // The second frame draws only the bottom-right quarter, so the top-left quarter must still
    // hold the first frame's colour.
    RenderFrame([&] {
        ClearBackground(kBackground); // the window's, not the texture's
        BeginTextureMode(target);
        DrawRectangle(4, 4, 4, 4, Color{9, 8, 7, 255});
        EndTextureMode();
    });
    test::Rgba drawn = gfx::ReadRenderTexture(target);
    EXPECT_TRUE(Is(drawn.At(0, 0), Color{1, 2, 3, 255}));
    EXPECT_TRUE(Is(drawn.At(7, 7), Color{9, 8, 7, 255}));
    // Neither frame touched the top-right quarter, so it keeps its starting transparent black.
    EXPECT_TRUE(Is(drawn.At(7, 0), BLANK));
    UnloadRenderTexture(target);
}

// One parameterised case: the smallest texture name the layer's own textures must exceed.
struct NameCase {
    const char *name;
    GLuint past; // the textures are made once GL hands out names above this
};
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextureNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TextureNameTest, RenderAndOpaqueTexturesWorkWhateverTheirNames)
{
    // Names taken straight from GL, and kept until the end, so that the layer's next
    // textures get larger ones (GL hands them out in order).
    std::vector<GLuint> taken;
    // Names are taken from GL in batches of 4096 until the last one exceeds the threshold; with a
    // threshold of 65536 the layer's textures get names beyond 16 bits.
    while (taken.empty() || taken.back() <= GetParam().past) {
        taken.resize(taken.size() + 4096);
        glGenTextures(4096, taken.data() + taken.size() - 4096);
    }
    RenderTexture2D target = LoadRenderTexture(16, 16);
    Texture2D opaque = gfx::MakeTexture(1, 1, {Color{0, 0, 255, 255}});
    // Checks the premise: if GL reused lower names, the test would not exercise large names at
    // all.
    ASSERT_GT(target.texture.id, GetParam().past);
    ASSERT_GT(opaque.id, GetParam().past);

    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        BeginTextureMode(target);
        DrawRectangle(0, 0, 16, 16, Color{255, 0, 0, 255});
        EndTextureMode();
        // Source height −16 shows the render texture upright; it was filled red, so the flip does
        // not change the checked pixel.
        DrawTexturePro(target.texture, {0, 0, 16, -16}, {0, 0, 16, 16}, {0, 0}, 0, WHITE);
        // Drawn last, so the blend state after the frame reflects this opaque texture.
        DrawTextureRec(opaque, {0, 0, 1, 1}, {20, 0}, WHITE);
    });
    EXPECT_TRUE(Is(frame.At(8, 8), Color{255, 0, 0, 255})) << Text(frame.At(8, 8));
    EXPECT_TRUE(Is(frame.At(20, 0), Color{0, 0, 255, 255})) << Text(frame.At(20, 0));
    // The opaque texture was the frame's last draw: it went without blending.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    UnloadTexture(opaque);
    UnloadRenderTexture(target);
    // Returns the names taken at the start, after the layer's textures are gone.
    glDeleteTextures(GLsizei(taken.size()), taken.data());
}

INSTANTIATE_TEST_SUITE_P(Names, TextureNameTest,
                         ::testing::Values(NameCase{"past4096", 4096},
                                           NameCase{"past16Bits", 65536}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(RenderTexture, ImpossibleSizesGiveIdZeroAndAWarning)
{
    // A zero width, a negative height and a width of 1 << 20, 1048576 pixels.
    for (auto size : {std::pair{0, 10}, std::pair{10, -1}, std::pair{1 << 20, 4}}) {
        RenderTexture2D target{};
        const std::string log =
            gfx::CaptureLog([&] { target = LoadRenderTexture(size.first, size.second); });
        EXPECT_EQ(target.id, 0u);
        EXPECT_EQ(target.texture.id, 0u);
        // Every refused size must log a warning, not fail silently.
        EXPECT_NE(log.find("WARNING: "), std::string::npos) << log;
        UnloadRenderTexture(target); // skips id 0
    }
}

TEST(EmptyResources, DrawNothingAndTakeTheirDrawingWithThem)
{
    // A texture of id 0 draws nothing; texture mode on a render texture of id 0
    // swallows what is drawn in it instead of drawing on the window.
    RenderStats stats{};
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        // Draw calls are counted only between these two reads, so the window's clear and the final
        // rectangle do not count.
        const RenderStats before = GetRenderStats();
        DrawTexturePro(Texture2D{}, {0, 0, 4, 4}, {0, 0, 40, 40}, {0, 0}, 0, WHITE);
        DrawTextureRec(Texture2D{}, {0, 0, 4, 4}, {0, 0}, WHITE);
        // A default RenderTexture2D has id 0.
        BeginTextureMode(RenderTexture2D{});
        // Inside texture mode on id 0, so this red must never reach the window.
        ClearBackground(Color{255, 0, 0, 255});
        DrawRectangle(0, 0, 96, 64, Color{0, 255, 0, 255});
        EndTextureMode();
        const RenderStats after = GetRenderStats();
        // A difference of 0 means none of the draws above were sent to GL.
        stats.drawCalls = after.drawCalls - before.drawCalls;
        DrawRectangle(50, 50, 2, 2, WHITE); // drawing on the window works afterwards
    });
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_TRUE(Is(frame.At(0, 0), kBackground));
    // Inside both the 40 × 40 texture destination and the 96 × 64 green rectangle, yet it must
    // still be the background.
    EXPECT_TRUE(Is(frame.At(40, 30), kBackground));
    // Checks that ending texture mode on id 0 returns drawing to the window.
    EXPECT_TRUE(Is(frame.At(50, 50), WHITE));
    // Unloading id 0 must be harmless.
    UnloadTexture(Texture2D{});
}

// Blending: source alpha / one minus source alpha on all four channels.
struct BlendCase {
    const char *name;
    Color under;
    Color over;
};
// Test names are enough in failure messages.
void PrintTo(const BlendCase &c, std::ostream *os)
{
    *os << c.name;
}

// Exact blend of one channel, rounded: 200 over 20 at alpha 128 gives 200 × 0.502 + 20 × 0.498 =
// 110.35, so 110.
uint8_t Blend(int src, int dst, int srcAlpha)
{
    const double a = srcAlpha / 255.0;
    return static_cast<uint8_t>(std::lround(src * a + dst * (1 - a)));
}

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, RenderTextureKeepsBlendedAlphaAndWindowShowsBlendedColour)
{
    const BlendCase &c = GetParam();
    // Alpha is blended with the same factors as colour: alpha 128 over alpha 255 gives 64.25 + 127
    // = 191.25, so 191.
    const int want[4] = {Blend(c.over.r, c.under.r, c.over.a), Blend(c.over.g, c.under.g, c.over.a),
                         Blend(c.over.b, c.under.b, c.over.a),
                         Blend(c.over.a, c.under.a, c.over.a)};
    RenderTexture2D target = LoadRenderTexture(4, 4);
    ASSERT_NE(target.id, 0u);
    test::Rgba frame = RenderFrame([&] {
        BeginTextureMode(target);
        // The texture is cleared to under including its alpha, so transparent cases blend against
        // alpha 0.
        ClearBackground(c.under);
        DrawRectangle(0, 0, 4, 4, c.over);
        EndTextureMode();
        // The window gets under's colour at full alpha.
        ClearBackground(Color{c.under.r, c.under.g, c.under.b, 255});
        DrawRectangle(0, 0, 4, 4, c.over);
    });
    const test::Rgba texels = gfx::ReadRenderTexture(target);
    const uint8_t *texel = texels.At(1, 1);
    const uint8_t *pixel = frame.At(1, 1);
    for (int i = 0; i < 4; i++) {
        // llvmpipe's fixed-point blend may land one step from the exact result.
        EXPECT_NEAR(texel[i], want[i], 1) << "texture channel " << i << " " << Text(texel);
        // Window colour is compared only for cases whose under colour is opaque; the other cases
        // check the texture alone.
        if (i < 3 && c.under.a == 255) {
            EXPECT_NEAR(pixel[i], want[i], 1) << "window channel " << i << " " << Text(pixel);
        }
    }
    EXPECT_EQ(pixel[3], 255); // the read-back forces alpha
    UnloadRenderTexture(target);
}

// clearOverOpaque, at alpha 0, must leave under unchanged; opaqueOverTransparent, at alpha 255,
// must give over exactly; faintOverOpaque's red is 26 + 72 × 229/255 = 90.7, so 91.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendTest,
    ::testing::Values(BlendCase{"halfOverOpaque", {20, 40, 60, 255}, {200, 100, 50, 128}},
                      BlendCase{"halfOverTransparent", {0, 0, 0, 0}, {200, 100, 50, 128}},
                      BlendCase{"faintOverOpaque", {72, 97, 125, 255}, {255, 255, 255, 26}},
                      BlendCase{"opaqueOverTransparent", {0, 0, 0, 0}, {9, 99, 199, 255}},
                      BlendCase{"clearOverOpaque", {72, 97, 125, 255}, {255, 0, 0, 0}}),
    [](const auto &p) { return std::string(p.param.name); });

// Worked through: 200 over transparent at alpha 128 stores 100, with alpha 64; drawn over the
// background's red 20 at alpha 64, it gives 100 × 0.251 + 20 × 0.749 = 40.1, so 40.
TEST(Blend, TranslucentRenderTextureBlendsAgainWhenDrawnOnTheWindow)
{
    // (200,100,50,128) over transparent stores about (100,50,25,64); drawing that over
    // the window blends it a second time with its stored alpha.
    RenderTexture2D target = LoadRenderTexture(2, 2);
    ASSERT_NE(target.id, 0u);
    test::Rgba frame = RenderFrame([&] {
        BeginTextureMode(target);
        ClearBackground(BLANK);
        DrawRectangle(0, 0, 2, 2, Color{200, 100, 50, 128});
        EndTextureMode();
        ClearBackground(kBackground);
        // Source height −2 shows the texture upright, so window pixel (0, 0) comes from drawn
        // texel (0, 0).
        DrawTexturePro(target.texture, {0, 0, 2, -2}, {0, 0, 2, 2}, {0, 0}, 0, WHITE);
    });
    const test::Rgba texels = gfx::ReadRenderTexture(target);
    const uint8_t *stored = texels.At(0, 0);
    const uint8_t *pixel = frame.At(0, 0);
    for (int i = 0; i < 3; i++) {
        const int once = (&stored[0])[i];
        // The background channel matching colour channel i.
        const int under = i == 0 ? kBackground.r : i == 1 ? kBackground.g : kBackground.b;
        EXPECT_NEAR(pixel[i], Blend(once, under, stored[3]), 1) << i; // llvmpipe rounding
    }
    // Blend(128, 0, 128) is 64.25, so 64.
    EXPECT_NEAR(stored[3], 64, 1);
    UnloadRenderTexture(target);
}

TEST(LoadTexture, MissingFileGivesIdZeroAndAWarningNamingIt)
{
    Texture2D texture{};
    const std::string log = gfx::CaptureLog([&] { texture = LoadTexture("gfx/no-such-mask.png"); });
    EXPECT_EQ(texture.id, 0u);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.height, 0);
    // rfind from position 0 finds only a match at the start, so the log must begin with the
    // warning.
    EXPECT_EQ(log.rfind("WARNING: ", 0), 0u) << log;
    EXPECT_NE(log.find("gfx/no-such-mask.png"), std::string::npos) << log;
    // The failed load returned id 0, and unloading it must be harmless.
    UnloadTexture(texture);
}

TEST(LoadTexture, RgbFileDrawsItsPixelsOpaque)
{
    test::TempDir dir;
    const std::string path = dir.Join("rgb.png");
    // A 2 × 2 image of three bytes per pixel, rows of 6 bytes: red, green, blue, then (7, 8, 9).
    const uint8_t bytes[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 7, 8, 9};
    // Stride 6 is one row of two RGB pixels; stbi_write_png returns 0 on failure.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 3, bytes, 6));
    Texture2D texture{};
    const std::string log = gfx::CaptureLog([&] { texture = LoadTexture(path.c_str()); });
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.height, 2);
    // The three-channel file is loaded with an alpha channel added.
    EXPECT_EQ(texture.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    EXPECT_NE(log.find("INFO: TEXTURE: [ID " + std::to_string(texture.id) + "]"), std::string::npos)
        << log;
    test::Rgba frame = RenderFrame([&] {
        ClearBackground(kBackground);
        // Drawn at natural size, so file pixel (x, y) lands on window pixel (10 + x, 10 + y).
        DrawTextureRec(texture, {0, 0, 2, 2}, {10, 10}, WHITE);
    });
    // The added alpha must be 255, so each file colour shows unblended.
    EXPECT_TRUE(Is(frame.At(10, 10), Color{255, 0, 0, 255}));
    EXPECT_TRUE(Is(frame.At(11, 10), Color{0, 255, 0, 255}));
    EXPECT_TRUE(Is(frame.At(10, 11), Color{0, 0, 255, 255}));
    EXPECT_TRUE(Is(frame.At(11, 11), Color{7, 8, 9, 255}));
    UnloadTexture(texture);
}

} // namespace
