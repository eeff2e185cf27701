// graphics_glsl_test.cpp - the layer's GLSL 3.30 in each context's language (the
// glsl_es unit), and the browser's premultiplied output: exact texts for small
// sources, and the asset's shader in every language. That each converted shader
// compiles and draws the same pixels is platform_ladder_process_test's, on each rung.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glsl_es/glsl_es.h"
#include "test_support.h"

namespace {

using rl::GlslTarget;
using rl::ShaderStage;

// Short names for the two stages the cases pass.
constexpr ShaderStage kVertex = ShaderStage::Vertex;
constexpr ShaderStage kFragment = ShaderStage::Fragment;

// The GLSL ES 3.00 header: the version line plus highp for float, int and sampler2D. No newline
// ends it, so the expected texts add one before the rest of the source.
#define ES300                                                                                      \
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;"
#define ES100_VERTEX                                                                               \
    "#version 100\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;"
// Fragment shaders in GLSL ES 1.00 need not support highp, so the header picks highp when
// GL_FRAGMENT_PRECISION_HIGH is defined and mediump otherwise.
#define ES100_PRECISION                                                                            \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\nprecision highp int;\n"            \
    "precision highp sampler2D;\n#else\nprecision mediump float;\nprecision mediump int;\n"        \
    "precision mediump sampler2D;\n#endif"
// Vertex shaders get plain highp; only fragment shaders get the fallback.
#define ES100_FRAGMENT "#version 100\n" ES100_PRECISION

struct ConversionCase {
    const char *name;
    const char *source;
    GlslTarget target;
    ShaderStage stage;
    const char *expected; // nullptr: returned unchanged
};

class GlslConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(GlslConversion, GivesTheTargetLanguage)
{
    const ConversionCase &c = GetParam();
    // A null expected text means the output must equal the source exactly.
    EXPECT_EQ(rl::ConvertGlsl330(c.source, c.target, c.stage), c.expected ? c.expected : c.source);
}

// The default shaders' shape, small.
const char *const kVertexSource = "#version 330\nin vec3 p;\nin vec2 uv;\nout vec2 t;\n"
                                  "void main() { t = uv; gl_Position = vec4(p, 1.0); }\n";
const char *const kFragmentSource = "#version 330\nin vec2 t;\nuniform sampler2D s;\n"
                                    "out vec4 finalColor;\n"
                                    "void main() { finalColor = texture(s, t); }\n";

// Removed declarations leave an empty line in their place, as the expected texts show for the
// fragment output, the precision statement and the layout output. Unchanged cases cover a version
// other than 330, no version at all, and "#version 3300", which begins with "330" but must not
// match.
INSTANTIATE_TEST_SUITE_P(
    Sources, GlslConversion,
    ::testing::Values(
        ConversionCase{"Glsl330IsLeftAsItIs", kFragmentSource, GlslTarget::Glsl330, kFragment,
                       nullptr},
        ConversionCase{"Es300ChangesTheVersionAlone", kFragmentSource, GlslTarget::GlslEs300,
                       kFragment,
                       ES300 "\nin vec2 t;\nuniform sampler2D s;\nout vec4 finalColor;\n"
                             "void main() { finalColor = texture(s, t); }\n"},
        ConversionCase{"Es300KeepsLeadingBlankLinesAndDropsCore",
                       "\n\n#version 330 core\nvoid main() {}\n", GlslTarget::GlslEs300, kVertex,
                       "\n\n" ES300 "\nvoid main() {}\n"},
        ConversionCase{"Glsl120VertexTakesAttributeAndVarying", kVertexSource, GlslTarget::Glsl120,
                       kVertex,
                       "#version 120\nattribute vec3 p;\nattribute vec2 uv;\nvarying vec2 t;\n"
                       "void main() { t = uv; gl_Position = vec4(p, 1.0); }\n"},
        ConversionCase{"Glsl120FragmentTakesVaryingTexture2DAndGlFragColor", kFragmentSource,
                       GlslTarget::Glsl120, kFragment,
                       "#version 120\nvarying vec2 t;\nuniform sampler2D s;\n\n"
                       "void main() { gl_FragColor = texture2D(s, t); }\n"},
        ConversionCase{"Es100VertexHasHighp", kVertexSource, GlslTarget::GlslEs100, kVertex,
                       ES100_VERTEX "\nattribute vec3 p;\nattribute vec2 uv;\nvarying vec2 t;\n"
                                    "void main() { t = uv; gl_Position = vec4(p, 1.0); }\n"},
        ConversionCase{"Es100FragmentFallsBackToMediump", kFragmentSource, GlslTarget::GlslEs100,
                       kFragment,
                       ES100_FRAGMENT "\nvarying vec2 t;\nuniform sampler2D s;\n\n"
                                      "void main() { gl_FragColor = texture2D(s, t); }\n"},
        // Only global declarations change: a function's in and out parameters, and
        // words in comments, stay.
        ConversionCase{"ParametersAndCommentsStay",
                       "#version 330\n// in out texture(\nin vec2 t; /* out vec4 x; */\n"
                       "out vec4 c;\nvoid f(in vec2 a, out vec4 b) { b = texture(s, a); }\n"
                       "void main() { f(t, c); }\n",
                       GlslTarget::Glsl120, kFragment,
                       "#version 120\n// in out texture(\nvarying vec2 t; /* out vec4 x; */\n"
                       "\nvoid f(in vec2 a, out vec4 b) { b = texture2D(s, a); }\n"
                       "void main() { f(t, gl_FragColor); }\n"},
        // The attribute slots are bound by name, so a layout goes.
        ConversionCase{"LayoutGoesWithItsQualifier",
                       "#version 330\nlayout(location = 1) in vec2 uv;\nlayout (location=0) "
                       "out highp vec4 colour;\nvoid main() { colour = vec4(uv, 0.0, 1.0); }\n",
                       GlslTarget::GlslEs100, kFragment,
                       ES100_FRAGMENT "\nvarying vec2 uv;\n\n"
                                      "void main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n"},
        // A name that only contains the output's, or a field of the same name, stays.
        ConversionCase{
            "OnlyTheOutputItselfBecomesGlFragColor",
            "#version 330\nout vec4 c;\nvec4 cc;\nvoid main() { cc.x = 1.0; c = cc; }\n",
            GlslTarget::Glsl120, kFragment,
            "#version 120\n\nvec4 cc;\nvoid main() { cc.x = 1.0; gl_FragColor = cc; }\n"},
        // Two outputs cannot be one gl_FragColor: left for the compiler to refuse.
        ConversionCase{"TwoOutputsStay", "#version 330\nout vec4 a;\nout vec4 b;\nvoid main() {}\n",
                       GlslTarget::Glsl120, kFragment,
                       "#version 120\nout vec4 a;\nout vec4 b;\nvoid main() {}\n"},
        // GLSL 1.20 has no precision qualifiers.
        ConversionCase{
            "Glsl120DropsPrecision",
            "#version 330\nprecision mediump float;\nout vec4 c;\n"
            "void main() { highp float x = 1.0; c = vec4(x); }\n",
            GlslTarget::Glsl120, kFragment,
            "#version 120\n\n\nvoid main() {  float x = 1.0; gl_FragColor = vec4(x); }\n"},
        // GLSL ES 1.00 has the derivatives through an extension alone.
        ConversionCase{
            "Es100DerivativesTakeTheirExtension",
            "#version 330\nin vec2 t;\nout vec4 c;\n"
            "void main() { c = vec4(dFdx(t), dFdy(t)); }\n",
            GlslTarget::GlslEs100, kFragment,
            "#version 100\n#extension GL_OES_standard_derivatives : enable\n" ES100_PRECISION
            "\nvarying vec2 t;\n\nvoid main() { gl_FragColor = vec4(dFdx(t), dFdy(t)); }\n"},
        ConversionCase{"OtherVersionUnchanged", "#version 100\nvoid main() {}\n",
                       GlslTarget::GlslEs100, kFragment, nullptr},
        ConversionCase{"NoVersionUnchanged", "void main() {}\n", GlslTarget::Glsl120, kVertex,
                       nullptr},
        ConversionCase{"LongerVersionNumberUnchanged", "#version 3300\nvoid main() {}\n",
                       GlslTarget::GlslEs300, kVertex, nullptr}),
    [](const auto &p) { return std::string(p.param.name); });

// Reads a file under the source tree as raw bytes and returns them as one string, with no newline
// translation.
std::string ReadText(const std::string &relative)
{
    const std::vector<uint8_t> bytes = test::ReadFileBytes(test::SourcePath(relative));
    return std::string(bytes.begin(), bytes.end());
}

// The asset's shader in the two older languages: its declarations turned, its own
// code kept.
TEST(GlslConversion, ColourMaskInTheOlderLanguages)
{
    // The same asset file for both targets, so only the target's differences change the result.
    const std::string source = ReadText("gfx/colormask.fs");
    for (GlslTarget target : {GlslTarget::Glsl120, GlslTarget::GlslEs100}) {
        const std::string text = rl::ConvertGlsl330(source, target, kFragment);
        // On a failure, the whole converted text is printed with it.
        SCOPED_TRACE(text);
        // rfind from 0 tests for a prefix: the text must start with that target's header.
        EXPECT_EQ(text.rfind(target == GlslTarget::Glsl120 ? "#version 120\n" : ES100_FRAGMENT, 0),
                  0u);
        EXPECT_NE(text.find("varying vec2 fragTexCoord;"), std::string::npos);
        EXPECT_NE(text.find("varying vec4 fragColor;"), std::string::npos);
        // No output declaration and no use of the output's name may remain in either language.
        EXPECT_EQ(text.find("out vec4"), std::string::npos);
        EXPECT_EQ(text.find("finalColor"), std::string::npos);
        EXPECT_NE(text.find("vec4 texel = texture2D(texture0, fragTexCoord);"), std::string::npos);
        EXPECT_NE(text.find("gl_FragColor = vec4(0.0);"), std::string::npos);
        EXPECT_NE(text.find("gl_FragColor = colour;"), std::string::npos);
        EXPECT_NE(text.find("bool Matches(vec3 colour, vec3 reference)"), std::string::npos);
        // The comment that says "the tiles show around the letters" is left alone.
        EXPECT_NE(text.find("// Logo canvas over the tile backdrop"), std::string::npos);
    }
}

// ---- The browser's premultiplied output ----------------------------------------------

TEST(GlslPremultiply, WrapsTheAssetShadersMain)
{
    // The wrapped source keeps its 3.30 version line, renames main to rlShaderMain, and ends by
    // passing finalColor through rlPremultiplied.
    const std::string wrapped = rl::PremultiplyOutput(ReadText("gfx/colormask.fs"));
    EXPECT_EQ(wrapped.rfind("#version 330\n", 0), 0u);
    EXPECT_NE(wrapped.find("void rlShaderMain()"), std::string::npos);
    EXPECT_NE(wrapped.find("finalColor = rlPremultiplied(finalColor);"), std::string::npos);
    EXPECT_NE(wrapped.find("bool Matches(vec3 colour, vec3 reference)"), std::string::npos);
    // The wrapper is GLSL 3.30 too, and converts with the rest.
    const std::string es = rl::ConvertGlsl330(wrapped, GlslTarget::GlslEs100, kFragment);
    EXPECT_NE(es.find("gl_FragColor = rlPremultiplied(gl_FragColor);"), std::string::npos);
}

// Only the function named main is renamed, whatever else carries the word.
TEST(GlslPremultiply, RenamesOnlyMain)
{
    // mainly, a commented main and a main spread over spaces test that only the function
    // definition is matched.
    const std::string wrapped = rl::PremultiplyOutput(
        "#version 330\nout vec4 colour;\nfloat mainly = 1.0;\n// void main()\nvoid "
        " main ()\n{ colour = vec4(mainly); }\n");
    EXPECT_NE(wrapped.find("float mainly = 1.0;"), std::string::npos);
    EXPECT_NE(wrapped.find("// void main()"), std::string::npos);
    // The spaces around the name are kept as written.
    EXPECT_NE(wrapped.find("void  rlShaderMain ()"), std::string::npos);
    // The wrapper uses the output's declared name, colour, rather than a fixed one.
    EXPECT_NE(wrapped.find("colour = rlPremultiplied(colour);"), std::string::npos);
}

TEST(GlslPremultiply, LeavesWhatItCannotWrap)
{
    // No output declaration, an output with no main, and a version other than 330: each must come
    // back unchanged.
    for (const char *source : {"#version 330\nvoid main() { gl_FragDepth = 0.0; }\n",
                               "#version 330\nout vec4 c;\n", "#version 100\nvoid main() {}\n"})
        EXPECT_EQ(rl::PremultiplyOutput(source), source);
}

} // namespace
