// graphics_command_list_test.cpp - the command list's draws and replays
// (command_list.h), seen through RenderStats: quads are drawn together until the
// texture, the shader or the render target changes, or the list is full, or an object
// they use is deleted. And frames with drawing skipped.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "graphics_window.h"
#include "raylib.h"
#include "raylib_tools.h"

namespace {

struct Resources {
    Texture2D a{}, b{};
    RenderTexture2D target{};
    Shader custom{};
};

Resources &Shared()
{
    static Resources r = [] {
        Resources out;
        out.a = gfx::MakeTexture(1, 1, {Color{255, 0, 0, 255}});
        out.b = gfx::MakeTexture(1, 1, {Color{0, 255, 0, 255}});
        out.target = LoadRenderTexture(16, 16);
        test::TempDir dir;
        const std::string path = dir.Join("plain.fs");
        test::WriteFileText(path, "#version 330\nin vec2 fragTexCoord;\nin vec4 fragColor;\n"
                                  "uniform sampler2D texture0;\nout vec4 finalColor;\n"
                                  "void main() { finalColor = texture(texture0, fragTexCoord) "
                                  "* fragColor; }\n");
        out.custom = LoadShader(nullptr, path.c_str());
        return out;
    }();
    return r;
}

void Quad(Texture2D t, int i)
{
    DrawTextureRec(t, {0, 0, 1, 1}, {float(i), 0}, WHITE);
}

struct RunCase {
    const char *name;
    std::function<void(Resources &)> draw;
    unsigned long long drawCalls;
};
// Test names are enough in failure messages.
void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

class DrawRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(DrawRunsTest, DrawsOncePerRunOfTheSameState)
{
    Resources &r = Shared();
    ASSERT_NE(r.a.id, 0u);
    ASSERT_NE(r.target.id, 0u);
    ASSERT_NE(r.custom.id, rl::DefaultShader().id);
    rl::FinishRenderTexture(r.target.id); // what an earlier case left held, outside the count
    const RenderStats stats = gfx::StatsOfFrame([&] { GetParam().draw(r); });
    EXPECT_EQ(stats.drawCalls, GetParam().drawCalls);
    EXPECT_EQ(stats.frames, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawRunsTest,
    ::testing::Values(RunCase{"nothingDrawn", [](Resources &) { ClearBackground(BLACK); }, 0},
                      RunCase{"oneTexture",
                                [](Resources &r) {
                                    for (int i = 0; i < 10; i++) Quad(r.a, i);
                                },
                                1},
                      RunCase{"alternatingTextures",
                                [](Resources &r) {
                                    for (int i = 0; i < 10; i++) Quad(i % 2 ? r.b : r.a, i);
                                },
                                10},
                      RunCase{"shapesThenTexture",
                                [](Resources &r) {
                                    for (int i = 0; i < 3; i++) DrawRectangle(i, 0, 1, 1, WHITE);
                                    for (int i = 0; i < 3; i++) Quad(r.a, i);
                                },
                                2},
                      // Opaque and translucent shapes draw with different white
                      // textures, but shapes in a row stay one run.
                      RunCase{"opaqueAndTranslucentShapes",
                                [](Resources &) {
                                    const Color half{255, 255, 255, 128};
                                    for (int i = 0; i < 4; i++)
                                        DrawRectangle(i, 0, 1, 1, i % 2 ? half : WHITE);
                                },
                                1},
                      RunCase{"clearBetweenDrawsSplits",
                                [](Resources &r) {
                                    Quad(r.a, 0);
                                    ClearBackground(BLACK);
                                    Quad(r.a, 1);
                                },
                                2},
                      RunCase{"shaderModeSplits",
                                [](Resources &r) {
                                    Quad(r.a, 0);
                                    BeginShaderMode(r.custom);
                                    Quad(r.a, 1);
                                    Quad(r.a, 2);
                                    EndShaderMode();
                                    Quad(r.a, 3);
                                },
                                3},
                      RunCase{"sameShaderAgainDoesNotSplit",
                                [](Resources &r) {
                                    BeginShaderMode(r.custom);
                                    Quad(r.a, 0);
                                    BeginShaderMode(r.custom);
                                    Quad(r.a, 1);
                                    EndShaderMode();
                                },
                                1},
                      // The quad into the render texture is held until the texture
                      // is drawn from (command_list.h); the window's run is split.
                      RunCase{"textureModeSplits",
                                [](Resources &r) {
                                    Quad(r.a, 0);
                                    BeginTextureMode(r.target);
                                    Quad(r.a, 1);
                                    EndTextureMode();
                                    Quad(r.a, 2);
                                },
                                2},
                      RunCase{"drawingFromTheTextureDrawsItsPass",
                                [](Resources &r) {
                                    BeginTextureMode(r.target);
                                    Quad(r.a, 1);
                                    EndTextureMode();
                                    Quad(r.target.texture, 0);
                                },
                                2},
                      RunCase{"fullList",
                                [](Resources &) {
                                    for (int i = 0; i < rl::kMaxRecordedQuads + 1; i++)
                                        DrawRectangle(i % 90, 0, 1, 1, WHITE);
                                },
                                2}),
    [](const auto &p) { return std::string(p.param.name); });

// Pixels and draw calls of one frame.
struct DrawnFrame {
    test::Rgba pixels;
    unsigned long long drawCalls;
};
DrawnFrame DrawFrame(const std::function<void()> &draw)
{
    const unsigned long long before = GetRenderStats().drawCalls;
    DrawnFrame out;
    out.pixels = gfx::RenderFrame(draw);
    out.drawCalls = GetRenderStats().drawCalls - before;
    return out;
}

void ExpectRow(const test::Rgba &frame, int y, int count, Color want)
{
    for (int x = 0; x < count; x++) {
        const uint8_t *p = frame.At(x, y);
        EXPECT_TRUE(p[0] == want.r && p[1] == want.g && p[2] == want.b)
            << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
            << int(p[2]);
    }
}

void DrainGlErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Deleting a texture that recorded quads use draws them first, with it; the texture
// made next (GL hands out the freed name again) shows its own pixels. Deleting one
// that no recorded quad uses leaves the run whole.
TEST(ReplayRules, DeletingATexturePendingQuadsUseDrawsThemFirst)
{
    Resources &r = Shared();
    Texture2D bystander = gfx::MakeTexture(1, 1, {kBlue});
    ASSERT_NE(bystander.id, 0u);
    DrainGlErrors();
    const DrawnFrame f = DrawFrame([&] {
        ClearBackground(BLACK);
        Texture2D doomed = gfx::MakeTexture(1, 1, {kRed});
        for (int i = 0; i < 4; i++) DrawTextureRec(doomed, {0, 0, 1, 1}, {float(i), 0}, WHITE);
        UnloadTexture(doomed); // draw call 1: row 0 in red
        Texture2D fresh = gfx::MakeTexture(1, 1, {kBlue});
        for (int i = 0; i < 4; i++) DrawTextureRec(fresh, {0, 0, 1, 1}, {float(i), 1}, WHITE);
        UnloadTexture(fresh); // draw call 2: row 1 in blue
        for (int i = 0; i < 4; i++) DrawTextureRec(r.a, {0, 0, 1, 1}, {float(i), 2}, WHITE);
        UnloadTexture(bystander);
        for (int i = 4; i < 8; i++) DrawTextureRec(r.a, {0, 0, 1, 1}, {float(i), 2}, WHITE);
        // draw call 3 at the end of the frame: row 2 in red
    });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(f.drawCalls, 3u);
    ExpectRow(f.pixels, 0, 4, kRed);
    ExpectRow(f.pixels, 1, 4, kBlue);
    ExpectRow(f.pixels, 2, 8, kRed);
    ExpectRow(f.pixels, 3, 8, kBlack);
}

// Deleting the program that recorded quads are drawn with draws them first, with it;
// what follows in the same shader mode is drawn with the default program, in one run
// with what follows the mode. Deleting one that no recorded quad uses leaves the run
// whole.
TEST(ReplayRules, DeletingAProgramPendingQuadsUseDrawsThemFirst)
{
    test::TempDir dir;
    const std::string path = dir.Join("blue.fs");
    test::WriteFileText(path, "#version 330\nout vec4 finalColor;\n"
                              "void main() { finalColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    Shader doomed = LoadShader(nullptr, path.c_str());
    Shader bystander = LoadShader(nullptr, path.c_str());
    ASSERT_NE(doomed.id, rl::DefaultShader().id);
    ASSERT_NE(bystander.id, rl::DefaultShader().id);
    DrainGlErrors();
    const DrawnFrame f = DrawFrame([&] {
        ClearBackground(BLACK);
        BeginShaderMode(doomed);
        DrawRectangle(0, 0, 4, 1, kRed); // shown blue by the program
        UnloadShader(doomed);            // draw call 1
        DrawRectangle(0, 1, 4, 1, kRed); // the default program: red
        EndShaderMode();                 // the same program: the run goes on
        DrawRectangle(0, 2, 4, 1, kRed);
        UnloadShader(bystander);
        DrawRectangle(4, 2, 4, 1, kRed); // draw call 2 at the end of the frame
    });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(f.drawCalls, 2u);
    ExpectRow(f.pixels, 0, 4, kBlue);
    ExpectRow(f.pixels, 1, 4, kRed);
    ExpectRow(f.pixels, 2, 8, kRed);
    ExpectRow(f.pixels, 3, 8, kBlack);
}

// The window's back buffer as it is now (no frame ends in between two reads).
std::vector<uint8_t> WindowBackBuffer()
{
    std::vector<uint8_t> pixels(size_t(gfx::kWindowWidth) * gfx::kWindowHeight * 4);
    gfx::ReadFramebuffer(0, 0, 0, gfx::kWindowWidth, gfx::kWindowHeight, pixels.data());
    return pixels;
}

// With drawing skipped, a frame draws, clears, binds and reads back nothing, yet is
// counted and moves the clock on; once skipping ends, frames are drawn as before.
TEST(SkippedDrawing, FramesDrawNothingButCountAndMoveTheClock)
{
    Resources &r = Shared();
    auto scene = [&] {
        BeginTextureMode(r.target);
        ClearBackground(kRed);
        EndTextureMode();
        ClearBackground(BLACK);
        BeginShaderMode(r.custom);
        Quad(r.a, 0);
        EndShaderMode();
        DrawRectangle(0, 1, 4, 1, kBlue);
        DrawTexturePro(r.target.texture, {0, 0, 16, -16}, {0, 2, 16, 16}, {0, 0}, 0, WHITE);
    };
    const test::Rgba reference = gfx::RenderFrame(scene);

    SetDrawingSkipped(true);
    const std::vector<uint8_t> window = WindowBackBuffer(); // a skipped frame is not shown
    const RenderStats before = GetRenderStats();
    const double start = GetTime();
    const test::Rgba skipped = gfx::RenderFrame([&] {
        BeginTextureMode(r.target);
        ClearBackground(kBlue);
        EndTextureMode();
        scene();
    });
    const RenderStats after = GetRenderStats();
    const double end = GetTime();
    EXPECT_EQ(WindowBackBuffer(), window) << "a skipped frame drew on the window";
    SetDrawingSkipped(false);

    EXPECT_EQ(skipped.width, 0) << "a skipped frame was read back";
    EXPECT_EQ(after.frames, before.frames + 1);
    EXPECT_EQ(after.drawCalls, before.drawCalls);
    EXPECT_EQ(after.uploadedBytes, before.uploadedBytes);
    EXPECT_EQ(after.stateChanges, before.stateChanges);
    EXPECT_NEAR(end - start, 1.0 / 60, 1e-9);
    ExpectRow(gfx::ReadRenderTexture(r.target), 0, 16, kRed); // not cleared to blue
    EXPECT_EQ(gfx::RenderFrame(scene).pixels, reference.pixels);
}

TEST(RenderStats, UploadsOnlyTheVerticesUsed)
{
    Resources &r = Shared();
    const RenderStats one = gfx::StatsOfFrame([&] { Quad(r.a, 0); });
    const RenderStats three = gfx::StatsOfFrame([&] {
        for (int i = 0; i < 3; i++) Quad(r.a, i);
    });
    EXPECT_GT(one.uploadedBytes, 0u);
    EXPECT_EQ(three.uploadedBytes, 3 * one.uploadedBytes);
}

TEST(RenderStats, SteadyFramesSendNoUniformsAndBindNothingNew)
{
    Resources &r = Shared();
    auto frame = [&] {
        BeginTextureMode(r.target);
        Quad(r.a, 0);
        EndTextureMode();
        BeginShaderMode(r.custom);
        Quad(r.b, 0);
        EndShaderMode();
    };
    // The render texture is never drawn from, so each frame's pass into it is drawn
    // when the next frame's pass begins: the third frame is the first steady one.
    gfx::StatsOfFrame(frame);
    gfx::StatsOfFrame(frame);
    const RenderStats again = gfx::StatsOfFrame(frame);
    EXPECT_EQ(again.drawCalls, 2u);
    EXPECT_EQ(again.uniformUpdates, 0u);
    // Into and out of the render texture: framebuffer and viewport, twice each; then
    // per draw one program, one texture and the blending (off for the opaque quad,
    // on for the custom program's). Nothing is bound twice in a row.
    EXPECT_EQ(again.stateChanges, 10u);
}

TEST(RenderStats, NewProjectionIsSentOncePerProgram)
{
    // The render texture (16 × 16) and the window have different projections, so
    // one program drawing into both receives mvp twice per frame.
    Resources &r = Shared();
    auto frame = [&] {
        BeginTextureMode(r.target);
        Quad(r.a, 0);
        EndTextureMode();
        Quad(r.a, 0);
    };
    gfx::StatsOfFrame(frame);
    const RenderStats stats = gfx::StatsOfFrame(frame);
    EXPECT_EQ(stats.uniformUpdates, 2u);
}

// Quads wholly outside the render target are left out: they upload nothing, draw
// nothing and do not split a run of quads. One whose bounding box reaches into the
// target is kept whole.
struct CullCase {
    const char *name;
    std::function<void(Resources &)> draw;
    unsigned long long drawCalls;
    unsigned long long quads; // quads uploaded
};
void PrintTo(const CullCase &c, std::ostream *os)
{
    *os << c.name;
}

class CullTest : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullTest, LeavesOutOnlyQuadsThatCannotColourAPixel)
{
    Resources &r = Shared();
    const RenderStats one = gfx::StatsOfFrame([&] { DrawRectangle(0, 0, 1, 1, WHITE); });
    rl::FinishRenderTexture(r.target.id); // what an earlier case left held, outside the count
    const RenderStats stats = gfx::StatsOfFrame([&] { GetParam().draw(r); });
    EXPECT_EQ(stats.drawCalls, GetParam().drawCalls);
    EXPECT_EQ(stats.uploadedBytes, GetParam().quads * one.uploadedBytes);
}

constexpr int W = gfx::kWindowWidth, H = gfx::kWindowHeight;

INSTANTIATE_TEST_SUITE_P(
    Cases, CullTest,
    ::testing::Values(
        CullCase{"leftOfWindow", [](Resources &) { DrawRectangle(-5, 10, 5, 5, WHITE); }, 0, 0},
        CullCase{"rightOfWindow", [](Resources &) { DrawRectangle(W, 10, 5, 5, WHITE); }, 0, 0},
        CullCase{"aboveWindow", [](Resources &) { DrawRectangle(10, -5, 5, 5, WHITE); }, 0, 0},
        CullCase{"belowWindow", [](Resources &) { DrawRectangle(10, H, 5, 5, WHITE); }, 0, 0},
        CullCase{"oneColumnInside", [](Resources &) { DrawRectangle(-5, 10, 6, 5, WHITE); }, 1, 1},
        CullCase{"lastRowInside", [](Resources &) { DrawRectangle(10, H - 1, 5, 5, WHITE); }, 1, 1},
        CullCase{"negativeSizeBackInside", [](Resources &) { DrawRectangle(2, 10, -5, 5, WHITE); },
                 1, 1},
        CullCase{"rotatedCornerReachesIn",
                 [](Resources &r) {
                     // Its box ends at x = -5 + 4·√2 ≈ 0.66 only because it is turned.
                     DrawTexturePro(r.a, {0, 0, 1, 1}, {-5, 10, 8, 8}, {4, 4}, 45.0f, WHITE);
                 },
                 1, 1},
        CullCase{"rotatedStillOutside",
                 [](Resources &r) {
                     DrawTexturePro(r.a, {0, 0, 1, 1}, {-6, 10, 8, 8}, {4, 4}, 45.0f, WHITE);
                 },
                 0, 0},
        CullCase{"culledQuadDoesNotSplitARun",
                 [](Resources &r) {
                     Quad(r.a, 0);
                     DrawTextureRec(r.b, {0, 0, 1, 1}, {-1, 0}, WHITE);
                     Quad(r.a, 1);
                 },
                 1, 2},
        CullCase{"renderTextureBoundsNotWindows",
                 [](Resources &r) {
                     BeginTextureMode(r.target); // 16 × 16
                     DrawRectangle(16, 0, 4, 4, WHITE);
                     DrawRectangle(15, 15, 4, 4, WHITE);
                     EndTextureMode();
                     rl::FinishRenderTexture(r.target.id); // its held pass, drawn now
                 },
                 1, 1},
        CullCase{"customFragmentShaderStillCulls",
                 [](Resources &r) {
                     BeginShaderMode(r.custom);
                     DrawRectangle(-5, 10, 5, 5, WHITE);
                     EndShaderMode();
                 },
                 0, 0}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(Cull, CustomVertexShaderKeepsEveryQuad)
{
    // A vertex shader of its own may move vertices anywhere, so nothing is left out.
    test::TempDir dir;
    const std::string vs = dir.Join("shift.vs");
    test::WriteFileText(vs, "#version 330\nin vec3 vertexPosition;\nin vec2 vertexTexCoord;\n"
                            "in vec4 vertexColor;\nuniform mat4 mvp;\nout vec2 fragTexCoord;\n"
                            "out vec4 fragColor;\nvoid main() { fragTexCoord = vertexTexCoord; "
                            "fragColor = vertexColor; gl_Position = mvp * "
                            "vec4(vertexPosition + vec3(20.0, 0.0, 0.0), 1.0); }\n");
    Shader shift = LoadShader(vs.c_str(), nullptr);
    ASSERT_NE(shift.id, rl::DefaultShader().id);
    const test::Rgba frame = gfx::RenderFrame([&] {
        ClearBackground(BLACK);
        BeginShaderMode(shift);
        DrawRectangle(-10, 10, 5, 5, Color{0, 0, 255, 255});
        EndShaderMode();
    });
    // Moved 20 pixels right: columns 10 to 14 of rows 10 to 14.
    EXPECT_EQ(frame.At(12, 12)[2], 255);
    EXPECT_EQ(frame.At(9, 12)[2], 0);
    UnloadShader(shift);
}

} // namespace
