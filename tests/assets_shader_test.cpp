// assets_shader_test.cpp - gfx/colormask.fs builds with the layer's default vertex
// shader and turns exactly the backdrop colour transparent. Runs under Xvfb.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "raylib_tools.h"
#include "scene_tables.h"
#include "test_support.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 16; // even, like the intro's window
constexpr Color kBackground = {200, 40, 160, 255};

class ColorMaskShader : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        SetVirtualClock(true);
        InitWindow(kWidth, kHeight, "colormask test");
    }
    static void TearDownTestSuite() { CloseWindow(); }
};

void CopyFrame(const unsigned char *rgba, int width, int height, void *user)
{
    auto *out = static_cast<test::Rgba *>(user);
    out->width = width;
    out->height = height;
    out->pixels.assign(rgba, rgba + size_t(width) * height * 4);
}

TEST_F(ColorMaskShader, CompilesAndLinksWithTheDefaultVertexShader)
{
    std::vector<uint8_t> bytes = test::ReadFileBytes(test::SourcePath("gfx/colormask.fs"));
    std::string source(bytes.begin(), bytes.end());
    ASSERT_EQ(source.rfind("#version 330\n", 0), 0u) << "must start with #version 330";
    testing::internal::CaptureStdout();
    Shader shader = LoadShader(nullptr, test::SourcePath("gfx/colormask.fs").c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(shader.id, rl::DefaultShader().id) << log;
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    UnloadShader(shader);
}

struct Texel {
    const char *what;
    Color texel;
    bool showsBackground; // the shader's output is fully transparent there
};

// One column of texels each, drawn 8 window pixels wide over kBackground.
constexpr Texel kTexels[] = {
    {"backdrop colour", tables::kBackdrop, true},
    {"backdrop, one step off in each channel", {21, 27, 49, 255}, true},
    {"backdrop, two steps off in red", {22, 28, 48, 255}, false},
    {"a figure's shirt", {255, 204, 36, 255}, false},
    {"a light letter rim", {240, 246, 255, 255}, false},
    {"a dark letter rim", {38, 52, 86, 255}, false},
};

TEST_F(ColorMaskShader, MakesTheBackdropTransparentAndPassesOtherColours)
{
    Shader shader = LoadShader(nullptr, test::SourcePath("gfx/colormask.fs").c_str());
    ASSERT_NE(shader.id, rl::DefaultShader().id) << "the file did not build";

    constexpr int count = sizeof(kTexels) / sizeof(kTexels[0]);
    constexpr Color fill = tables::kCanvasFill;
    Image image = GenImageColor(count + 1, 1, BLANK);
    Color *pixels = static_cast<Color *>(image.data);
    for (int i = 0; i < count; i++) pixels[i] = kTexels[i].texel;
    pixels[count] = fill; // the canvas fill, checked separately below
    Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    ASSERT_NE(texture.id, 0u);

    test::Rgba frame;
    SetFrameReadback(CopyFrame, &frame);
    BeginDrawing();
    ClearBackground(kBackground);
    BeginShaderMode(shader);
    DrawTexturePro(texture, Rectangle{0, 0, float(count + 1), 1},
                   Rectangle{0, 0, float(8 * (count + 1)), float(kHeight)}, Vector2{0, 0}, 0,
                   WHITE);
    EndShaderMode();
    EndDrawing();
    SetFrameReadback(nullptr, nullptr);
    ASSERT_EQ(frame.width, kWidth);

    auto expectPixel = [&](int x, int y, Color want, const char *what) {
        const uint8_t *p = frame.At(x, y);
        EXPECT_TRUE(p[0] == want.r && p[1] == want.g && p[2] == want.b)
            << what << " at " << x << "," << y << ": got " << int(p[0]) << " " << int(p[1]) << " "
            << int(p[2]) << ", want " << int(want.r) << " " << int(want.g) << " " << int(want.b);
    };
    // Opaque texels and fully transparent output both blend exactly.
    for (int i = 0; i < count; i++) {
        Color want = kTexels[i].showsBackground ? kBackground : kTexels[i].texel;
        for (int y = 0; y < kHeight; y++) expectPixel(8 * i + 4, y, want, kTexels[i].what);
    }
    // The fill stays opaque: its own colour on one window row, 93 % of it (a faint
    // scanline) on the next, never any of the background.
    const Color shaded = {67, 90, 116, 255};
    for (int y = 0; y < kHeight; y++) {
        bool scanline = (kHeight - 1 - y) % 2 == 0; // GL counts rows from the bottom
        expectPixel(8 * count + 4, y, scanline ? shaded : fill, "canvas fill");
    }

    UnloadTexture(texture);
    UnloadShader(shader);
}

} // namespace
