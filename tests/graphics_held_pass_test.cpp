// graphics_held_pass_test.cpp - a render texture's commands are held until its texture
// is drawn from, then drawn only where it is read (gfx/held_pass.h). Each scenario runs
// twice: on one render texture as the layer holds it, and on a second one whose every
// pass is drawn at once (FinishRenderTexture). Every frame the window shows and, at the
// end, the textures' whole contents must be the same bytes: holding back changes when
// texels are drawn, never what anything shows.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphics_window.h"
#include "raylib.h"
#include "raylib_tools.h"

namespace {

constexpr int kSize = 32; // the render texture, square
constexpr int kWindowEdge = gfx::kWindowWidth - 1;

// A pass with four opaque quadrants and a half-transparent band over them, so that a
// texel drawn twice, or a part left out, shows.
void DrawQuadrants()
{
    DrawRectangle(0, 0, 16, 16, Color{200, 30, 30, 255});
    DrawRectangle(16, 0, 16, 16, Color{30, 200, 30, 255});
    DrawRectangle(0, 16, 16, 16, Color{30, 30, 200, 255});
    DrawRectangle(16, 16, 16, 16, Color{200, 200, 30, 255});
    DrawRectangle(0, 12, 32, 8, Color{255, 255, 255, 128});
}

// A 2 x 2 texture of four colours; its blue texel of the given alpha.
Texture2D Picture(unsigned char blueAlpha)
{
    return gfx::MakeTexture(
        2, 2, {{250, 0, 0, 255}, {0, 250, 0, 255}, {0, 0, 250, blueAlpha}, {250, 250, 0, 255}});
}

// The whole texture, upright, at (x, y) and the given scale.
void DrawWhole(RenderTexture2D t, float x, float y, float scale)
{
    DrawTexturePro(t.texture, {0, 0, float(kSize), -float(kSize)},
                   {x, y, kSize * scale, kSize * scale}, {0, 0}, 0.0f, WHITE);
}

// The frames the window showed in a scenario's run.
std::vector<test::Rgba> shownFrames;

// A shape between two reads of a texture, so that each read is a command of its own
// (quads in a row with one texture are one command, which reads what they all read).
void StartNewCommand()
{
    DrawRectangle(kWindowEdge, 0, 1, 1, Color{9, 9, 9, 255});
}

// One frame over a cleared window.
void Frame(const std::function<void()> &draw)
{
    shownFrames.push_back(gfx::RenderFrame([&] {
        ClearBackground(Color{5, 5, 5, 255});
        draw();
    }));
}

struct PassRun {
    RenderTexture2D target;
    bool drawAtOnce; // the reference run: every pass drawn as soon as it ends
    void Begin() const { BeginTextureMode(target); }
    void End() const
    {
        EndTextureMode();
        if (drawAtOnce) rl::FinishRenderTexture(target.id);
    }
};

struct Scenario {
    const char *name;
    // Draws frames with the run's texture.
    std::function<void(const PassRun &)> frames;
};
void PrintTo(const Scenario &s, std::ostream *os)
{
    *os << s.name;
}

Shader MirroringShader()
{
    // Reads texture0 away from fragTexCoord: the texels a quad reaches do not follow
    // from its corners, so the whole pass must be drawn before it.
    static Shader shader = [] {
        test::TempDir dir;
        const std::string path = dir.Join("mirror.fs");
        test::WriteFileText(path, "#version 330\nin vec2 fragTexCoord;\nin vec4 fragColor;\n"
                                  "uniform sampler2D texture0;\nout vec4 finalColor;\n"
                                  "void main() { finalColor = texture(texture0, "
                                  "vec2(1.0) - fragTexCoord) * fragColor; }\n");
        return LoadShader(nullptr, path.c_str());
    }();
    return shader;
}

// A shader of its own for each call, which halves red: loaded, used and unloaded
// within one scenario.
Shader HalvingShader()
{
    test::TempDir dir;
    const std::string path = dir.Join("halve.fs");
    test::WriteFileText(path, "#version 330\nin vec2 fragTexCoord;\nin vec4 fragColor;\n"
                              "uniform sampler2D texture0;\nout vec4 finalColor;\n"
                              "void main() { finalColor = texture(texture0, fragTexCoord) * "
                              "fragColor * vec4(0.5, 1.0, 1.0, 1.0); }\n");
    return LoadShader(nullptr, path.c_str());
}

const Scenario kScenarios[] = {
    {"drawnFromInPartAtThreeTimesItsSize",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawWhole(r.target, 0, 0, 3.0f); // 96 × 96 on a 96 × 64 window
         });
     }},
    {"twoPartsInOneFrame",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawTexturePro(r.target.texture, {0, 0, 10, -10}, {0, 0, 20, 20}, {0, 0}, 0, WHITE);
             DrawTexturePro(r.target.texture, {20, 20, 12, -12}, {30, 0, 24, 24}, {0, 0}, 0, WHITE);
         });
     }},
    {"turnedQuad",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawTexturePro(r.target.texture, {4, 4, 8, -8}, {48, 32, 40, 40}, {20, 20}, 30, WHITE);
         });
     }},
    {"shaderThatReadsElsewhere",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             BeginShaderMode(MirroringShader());
             DrawTexturePro(r.target.texture, {0, 0, 8, -8}, {0, 0, 32, 32}, {0, 0}, 0, WHITE);
             EndShaderMode();
         });
     }},
    {"drawnFromInTheMiddleThenWhole",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             // What is left to draw then lies on all four sides of the middle.
             DrawTexturePro(r.target.texture, {10, 10, 12, -12}, {0, 0, 24, 24}, {0, 0}, 0, WHITE);
             StartNewCommand();
             DrawWhole(r.target, 32, 0, 2.0f);
         });
     }},
    {"drawnFromInTheMiddleThenPastEachSide",
     [](const PassRun &r) {
         // Away from the edges, where a read would wrap and take the whole span.
         const Rectangle past[4] = {
             {6, 10, 16, -12}, {10, 10, 16, -12}, {10, 6, 12, -16}, {10, 10, 12, -16}};
         for (const Rectangle &source : past) {
             Frame([&] {
                 // Translucent over what is there: new texels each frame, which last
                 // frame's cannot stand in for, and drawing twice shows.
                 r.Begin();
                 const auto level = (unsigned char)(60 * (&source - past) + 30);
                 DrawRectangle(4, 4, 24, 24, Color{level, 90, 200, 140});
                 r.End();
                 DrawTexturePro(r.target.texture, {10, 10, 12, -12}, {0, 0, 24, 24}, {0, 0}, 0,
                                WHITE);
                 StartNewCommand();
                 DrawTexturePro(r.target.texture, source, {32, 0, 32, 32}, {0, 0}, 0, WHITE);
             });
         }
     }},
    {"drawnFromInPartThenAnotherTextureCoveredBeforeTheRestIsRead",
     [](const PassRun &r) {
         RenderTexture2D other = LoadRenderTexture(kSize, kSize);
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawTexturePro(r.target.texture, {10, 10, 12, -12}, {0, 0, 24, 24}, {0, 0}, 0, WHITE);
         });
         Frame([&] {
             BeginTextureMode(other);
             DrawRectangle(0, 0, kSize, kSize, Color{40, 160, 90, 255});
             EndTextureMode();
             DrawWhole(r.target, 0, 0, 2.0f);
             DrawWhole(other, 64, 0, 1.0f);
         });
         UnloadRenderTexture(other);
     }},
    {"drawnFromInPartThenDrawnFromAndCoveredInOneFrame",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawTexturePro(r.target.texture, {0, 0, 10, -10}, {0, 0, 20, 20}, {0, 0}, 0, WHITE);
         });
         Frame([&] {
             // The first pass's rest is read before the second pass covers it.
             DrawWhole(r.target, 0, 0, 2.0f);
             r.Begin();
             DrawRectangle(0, 0, kSize, kSize, Color{40, 160, 90, 255});
             DrawRectangle(20, 2, 6, 6, Color{250, 10, 10, 120});
             r.End();
             DrawWhole(r.target, 64, 0, 1.0f);
         });
     }},
    {"neverDrawnFromThenAPassOverPart",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
         });
         Frame([&] {
             r.Begin();
             DrawRectangle(4, 4, 8, 8, Color{10, 20, 250, 255});
             r.End();
             DrawWhole(r.target, 0, 0, 2.0f);
         });
     }},
    {"drawnFromInPartThenAPassOverAll",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             r.End();
             DrawWhole(r.target, 0, 0, 4.0f);
         });
         Frame([&] {
             r.Begin();
             DrawRectangle(0, 0, kSize, kSize, Color{40, 160, 90, 255});
             DrawRectangle(20, 2, 6, 6, Color{250, 10, 10, 120});
             r.End();
             DrawWhole(r.target, 0, 0, 2.0f);
         });
     }},
    {"aTextureThePassUsesIsDeletedFirst",
     [](const PassRun &r) {
         Frame([&] {
             Texture2D picture = Picture(255);
             r.Begin();
             DrawQuadrants();
             DrawTexturePro(picture, {0, 0, 2, 2}, {6, 6, 20, 20}, {0, 0}, 0, WHITE);
             r.End();
             UnloadTexture(picture);
             DrawWhole(r.target, 0, 0, 3.0f);
         });
     }},
    {"aProgramThePassUsesIsDeletedFirst",
     [](const PassRun &r) {
         Frame([&] {
             Shader halving = HalvingShader();
             r.Begin();
             DrawQuadrants();
             BeginShaderMode(halving);
             DrawRectangle(6, 6, 20, 20, Color{250, 200, 100, 255});
             EndShaderMode();
             r.End();
             UnloadShader(halving);
             DrawWhole(r.target, 0, 0, 3.0f);
         });
     }},
    {"aRenderTextureThePassDrawsFromIsDeletedFirst",
     [](const PassRun &r) {
         Frame([&] {
             RenderTexture2D source = LoadRenderTexture(kSize, kSize);
             BeginTextureMode(source);
             DrawQuadrants();
             EndTextureMode();
             r.Begin();
             DrawTexturePro(source.texture, {0, 0, float(kSize), -float(kSize)}, {4, 4, 24, 24},
                            {0, 0}, 0, WHITE);
             r.End();
             UnloadRenderTexture(source);
             DrawWhole(r.target, 0, 0, 3.0f);
         });
     }},
    {"moreCommandsThanTheListHolds",
     [](const PassRun &r) {
         Frame([&] {
             Texture2D picture = Picture(200);
             r.Begin();
             DrawQuadrants();
             // Each quad changes the texture, so each is a command of its own.
             for (int i = 0; i < rl::kMaxRecordedCommands + 20; i++) {
                 const float x = float(i % kSize), y = float((i / kSize) % kSize);
                 if (i % 2)
                     DrawTexturePro(picture, {0, 0, 2, 2}, {x, y, 3, 3}, {0, 0}, 0, WHITE);
                 else
                     DrawRectangle(int(x), int(y), 2, 2, Color{10, 10, (unsigned char)i, 150});
             }
             r.End();
             DrawWhole(r.target, 0, 0, 3.0f);
             UnloadTexture(picture);
         });
     }},
    {"moreQuadsThanOneReplayHolds",
     [](const PassRun &r) {
         Frame([&] {
             r.Begin();
             DrawQuadrants();
             for (int i = 0; i < rl::kMaxRecordedQuads + 40; i++) {
                 const unsigned char level = (unsigned char)(i * 7);
                 DrawRectangle(i % kSize, (i / kSize) % kSize, 1, 1,
                               Color{level, (unsigned char)(255 - level), 90, 60});
             }
             r.End();
             DrawWhole(r.target, 0, 0, 3.0f);
         });
     }},
};

class HeldPassTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(HeldPassTest, ShowsWhatAPassDrawnAtOnceShows)
{
    RenderTexture2D held = LoadRenderTexture(kSize, kSize);
    RenderTexture2D reference = LoadRenderTexture(kSize, kSize);
    ASSERT_NE(held.id, 0u);
    ASSERT_NE(reference.id, 0u);

    shownFrames.clear();
    GetParam().frames(PassRun{reference, true});
    const std::vector<test::Rgba> want = std::move(shownFrames);
    shownFrames.clear();
    GetParam().frames(PassRun{held, false});
    ASSERT_EQ(shownFrames.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(shownFrames[i].pixels == want[i].pixels)
            << "the window's frame " << i << " differs";
    // Whatever is still held is drawn for the read: the texture is whole and right.
    EXPECT_TRUE(gfx::ReadRenderTexture(held).pixels == gfx::ReadRenderTexture(reference).pixels)
        << "the render texture's contents differ";

    UnloadRenderTexture(held);
    UnloadRenderTexture(reference);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HeldPassTest, ::testing::ValuesIn(kScenarios),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(HeldPass, ADrawnFromPartIsAllThatIsDrawnUntilTheNextPassCoversIt)
{
    // The intro's case: the texture is shown at twice its size from the corner, so a
    // quarter of it is read. The pass is drawn once, within that quarter; the next
    // pass begins with an opaque quad over all of it, so the rest is never drawn.
    RenderTexture2D target = LoadRenderTexture(kSize, kSize);
    ASSERT_NE(target.id, 0u);
    auto frame = [&] {
        BeginTextureMode(target);
        DrawRectangle(0, 0, kSize, kSize, Color{72, 97, 125, 255});
        DrawRectangle(2, 2, 40, 3, Color{20, 28, 48, 255});
        EndTextureMode();
        DrawTexturePro(target.texture, {0, 0, float(kSize), -float(kSize)},
                       {0, 0, 2.0f * 96, 2.0f * 96}, {0, 0}, 0, WHITE);
    };
    gfx::StatsOfFrame(frame);
    const RenderStats steady = gfx::StatsOfFrame(frame);
    // One draw for the pass's one run of shapes, one for the window's quad.
    EXPECT_EQ(steady.drawCalls, 2u);
    // So it stays while the vertex stream fills and starts over, every few frames
    // here: the covered commands are gone before it does, and are never drawn.
    auto busyFrame = [&] {
        BeginTextureMode(target);
        DrawRectangle(0, 0, kSize, kSize, Color{72, 97, 125, 255});
        for (int i = 0; i < rl::kMaxRecordedQuads / 3; i++)
            DrawRectangle(i % 40, 2, 1, 3, Color{20, 28, 48, 255});
        EndTextureMode();
        DrawTexturePro(target.texture, {0, 0, float(kSize), -float(kSize)},
                       {0, 0, 2.0f * 96, 2.0f * 96}, {0, 0}, 0, WHITE);
    };
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(gfx::StatsOfFrame(busyFrame).drawCalls, 2u) << "frame " << i;

    // Straight from GL, past the layer: the quarter read has the fill, the rest was
    // never drawn and is still the new texture's transparent black.
    unsigned char texel[2][4] = {};
    gfx::ReadFramebuffer(target.id, 2, kSize - 3, 1, 1, texel[0]); // drawn (2, 2)
    gfx::ReadFramebuffer(target.id, kSize - 2, 1, 1, 1, texel[1]); // drawn (30, 30)
    EXPECT_EQ(texel[0][0], 20);
    EXPECT_EQ(texel[0][3], 255);
    EXPECT_EQ(texel[1][3], 0);
    UnloadRenderTexture(target);
}

TEST(HeldPass, APassOfSeveralCommandsIsDrawnOnlyWhereItIsRead)
{
    RenderTexture2D target = LoadRenderTexture(kSize, kSize);
    Texture2D picture = Picture(255);
    ASSERT_NE(target.id, 0u);
    gfx::RenderFrame([&] {
        BeginTextureMode(target);
        DrawRectangle(0, 0, kSize, kSize, Color{72, 97, 125, 255});
        DrawTexturePro(picture, {0, 0, 2, 2}, {0, 0, 8, 8}, {0, 0}, 0, WHITE); // a second command
        EndTextureMode();
        DrawTexturePro(target.texture, {0, 0, float(kSize), -float(kSize)},
                       {0, 0, 2.0f * 96, 2.0f * 96}, {0, 0}, 0, WHITE);
    });
    // Straight from GL, past the layer: the quarter read is drawn, (30, 30) is not.
    unsigned char texel[2][4] = {};
    gfx::ReadFramebuffer(target.id, 1, kSize - 2, 1, 1, texel[0]); // drawn (1, 1)
    gfx::ReadFramebuffer(target.id, kSize - 2, 1, 1, 1, texel[1]); // drawn (30, 30)
    EXPECT_EQ(texel[0][0], 250);
    EXPECT_EQ(texel[1][3], 0);
    UnloadTexture(picture);
    UnloadRenderTexture(target);
}

struct SourceCase {
    const char *name;
    const char *body; // the part of main's body that reads the texture
    bool atTexCoord;
};
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class FragmentSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(FragmentSourceTest, TellsWhetherTheTextureIsReadOnlyAtTheTexCoord)
{
    const std::string source = std::string("#version 330\n"
                                           "in vec2 fragTexCoord;\nin vec4 fragColor;\n"
                                           "uniform sampler2D texture0;\n"
                                           "out vec4 finalColor;\n// texture0 anywhere here\n"
                                           "void main() {\n") +
                               GetParam().body + "\n}\n";
    EXPECT_EQ(rl::FragmentSourceSamplesAtTexCoord(source.c_str()), GetParam().atTexCoord) << source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FragmentSourceTest,
    ::testing::Values(
        SourceCase{"plainRead", "finalColor = texture(texture0, fragTexCoord) * fragColor;", true},
        SourceCase{"spacedRead", "finalColor = texture ( texture0 ,fragTexCoord );", true},
        SourceCase{"readTwiceAtTheSamePlace",
                   "vec4 a = texture(texture0, fragTexCoord); /* texture0 */\n"
                   "finalColor = a + texture(texture0, fragTexCoord);",
                   true},
        SourceCase{"offsetRead", "finalColor = texture(texture0, fragTexCoord + vec2(0.1));",
                   false},
        SourceCase{"otherCoordinates", "finalColor = texture(texture0, vec2(0.5));", false},
        SourceCase{"texelFetch", "finalColor = texelFetch(texture0, ivec2(0), 0);", false},
        SourceCase{"coordinateCopied", "vec2 c = fragTexCoord;\nfinalColor = texture(texture0, c);",
                   false},
        SourceCase{"secondSampler",
                   "finalColor = texture(texture0, fragTexCoord);\n}\nuniform sampler2D t1;\n"
                   "void f() {",
                   false},
        SourceCase{"macro", "#define T texture0\nfinalColor = texture(T, fragTexCoord);", false},
        SourceCase{"noRead", "finalColor = fragColor;", false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(FragmentSource, TheIntrosColourMaskReadsOnlyAtTheTexCoord)
{
    const std::vector<uint8_t> bytes =
        test::ReadFileBytes(std::string(INTRO_SOURCE_DIR) + "/gfx/colormask.fs");
    const std::string source(bytes.begin(), bytes.end());
    EXPECT_TRUE(rl::FragmentSourceSamplesAtTexCoord(source.c_str()));
}

} // namespace
