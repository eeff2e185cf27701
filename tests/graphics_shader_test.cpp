// Shaders: a custom fragment shader is used, and every way of failing to build one
// falls back, with a warning that names the file and carries the GL log, to the
// default shader, which still draws correctly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "graphics_window.h"
#include "raylib.h"
#include "raylib_tools.h"

namespace {

constexpr Color kBackground{20, 40, 60, 255};
constexpr Color kRed{250, 10, 5, 255};

bool Is(const uint8_t *p, Color c)
{
    return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == c.a;
}

// Draws a red square through the shader and returns the pixel at its middle.
Color DrawnThrough(Shader shader)
{
    test::Rgba frame = gfx::RenderFrame([&] {
        ClearBackground(kBackground);
        BeginShaderMode(shader);
        DrawRectangle(10, 10, 4, 4, kRed);
        EndShaderMode();
    });
    const uint8_t *p = frame.At(12, 12);
    return Color{p[0], p[1], p[2], p[3]};
}

const char *const kSwapRedBlue = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
out vec4 finalColor;
void main() { finalColor = (texture(texture0, fragTexCoord) * colDiffuse * fragColor).bgra; }
)";

TEST(LoadShader, UsesAValidCustomFragmentShader)
{
    test::TempDir dir;
    const std::string path = dir.Join("swap.fs");
    test::WriteFileText(path, kSwapRedBlue);
    Shader shader{};
    const std::string log = gfx::CaptureLog([&] { shader = LoadShader(nullptr, path.c_str()); });
    ASSERT_NE(shader.id, 0u);
    EXPECT_NE(shader.id, rl::DefaultShader().id);
    ASSERT_NE(shader.locs, nullptr);
    EXPECT_GE(shader.locs[rl::kShaderLocMvp], 0);
    EXPECT_GE(shader.locs[rl::kShaderLocColDiffuse], 0);
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    const Color got = DrawnThrough(shader);
    EXPECT_EQ(got.r, kRed.b);
    EXPECT_EQ(got.g, kRed.g);
    EXPECT_EQ(got.b, kRed.r);
    // Outside shader mode the default shader is back.
    test::Rgba frame = gfx::RenderFrame([] {
        ClearBackground(kBackground);
        DrawRectangle(0, 0, 2, 2, kRed);
    });
    EXPECT_TRUE(Is(frame.At(1, 1), kRed));
    UnloadShader(shader);
    EXPECT_TRUE(Is(gfx::RenderFrame([] { DrawRectangle(0, 0, 2, 2, kRed); }).At(0, 0), kRed));
}

struct FallbackCase {
    const char *name;
    const char *source;   // null: the file does not exist
    const char *logWords; // must appear in the warning
};
// Test names are enough in failure messages.
void PrintTo(const FallbackCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShaderFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ShaderFallbackTest, WarnsAndGivesTheDefaultShaderThatStillDraws)
{
    const FallbackCase &c = GetParam();
    test::TempDir dir;
    const std::string path = dir.Join("broken.fs");
    if (c.source) test::WriteFileText(path, c.source);
    Shader shader{};
    const std::string log = gfx::CaptureLog([&] { shader = LoadShader(nullptr, path.c_str()); });
    EXPECT_EQ(shader.id, rl::DefaultShader().id);
    ASSERT_NE(shader.locs, nullptr);
    EXPECT_EQ(log.rfind("WARNING: ", 0), 0u) << log;
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find(c.logWords), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
    EXPECT_TRUE(Is(gfx::RenderFrame([&] {
                       ClearBackground(kBackground);
                       BeginShaderMode(shader);
                       DrawRectangle(10, 10, 4, 4, kRed);
                       EndShaderMode();
                   }).At(12, 12),
                   kRed));
    UnloadShader(shader); // skips the default shader
    EXPECT_TRUE(Is(gfx::RenderFrame([] { DrawRectangle(0, 0, 2, 2, kRed); }).At(0, 0), kRed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderFallbackTest,
    ::testing::Values(FallbackCase{"missingFile", nullptr, "Failed to read"},
                      // The compiler's own message names the undeclared identifier.
                      FallbackCase{"compileError",
                                   "#version 330\nout vec4 finalColor;\nvoid main() { finalColor = "
                                   "notDeclared; }\n",
                                   "notDeclared"},
                      FallbackCase{"noMain",
                                   "#version 330\nout vec4 finalColor;\nvoid helper() {}\n",
                                   "Program failed to link"},
                      // An input whose type differs from what the default vertex shader writes.
                      FallbackCase{"inputTypeMismatch",
                                   "#version 330\nin vec3 fragColor;\nout vec4 finalColor;\n"
                                   "void main() { finalColor = vec4(fragColor, 1.0); }\n",
                                   "fragColor"}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(LoadShader, MissingVertexShaderFileFallsBackToo)
{
    Shader shader{};
    const std::string log =
        gfx::CaptureLog([&] { shader = LoadShader("no/such.vs", "no/such.fs"); });
    EXPECT_EQ(shader.id, rl::DefaultShader().id);
    EXPECT_NE(log.find("no/such.vs"), std::string::npos) << log;
}

} // namespace
