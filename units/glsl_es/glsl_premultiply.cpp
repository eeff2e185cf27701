// glsl_premultiply.cpp - the browser's fragment shaders: colour that leaves
// premultiplied, rounded as llvmpipe's blending rounds (glsl_es.h).
//
// Mesa's llvmpipe, which makes the reference frames, blends an 8-bit target as
// round(s * a / 255) + round(d * (255 - a) / 255): each term rounded on its own. A
// browser's GL rounds the exact sum once, so a half-transparent draw can come out
// one step lower. In the browser the layer therefore blends premultiplied colour
// (glBlendFuncSeparate(ONE, ONE_MINUS_SRC_ALPHA, SRC_ALPHA, ONE_MINUS_SRC_ALPHA),
// gfx/web_shading.cpp), and every fragment shader's main() is wrapped so that its
// colour leaves already multiplied and rounded as llvmpipe rounds the first term: the
// one rounding left to the browser is then llvmpipe's second. Opaque colours pass
// unchanged. The wrapper is GLSL 3.30 like the rest, and is converted with it.
#include "glsl_es/glsl_es.h"
#include "glsl_source.h"

namespace rl {
namespace {

constexpr const char *kBlendWrapper = R"(
// Added by the layer: premultiplied colour, rounded as Mesa's blending rounds it.
vec4 rlPremultiplied(vec4 colour)
{
    vec4 bytes = floor(clamp(colour, 0.0, 1.0) * 255.0 + 0.5);
    return vec4(floor(bytes.rgb * bytes.a / 255.0 + 0.5) / 255.0, bytes.a / 255.0);
}
void main()
{
    rlShaderMain();
    @OUT@ = rlPremultiplied(@OUT@);
}
)";

} // namespace

std::string PremultiplyOutput(const std::string &source)
{
    const std::string code = glsl::CodeOnly(source);
    size_t versionStart = 0, versionEnd = 0;
    if (!glsl::FindVersion330(code, &versionStart, &versionEnd)) return source;
    const std::vector<glsl::Word> words = glsl::Words(code);
    const std::vector<glsl::Output> outputs = glsl::Outputs(code, words);
    const size_t main = glsl::FindMain(code, words);
    if (outputs.size() != 1 || main == std::string::npos) return source; // left as it is

    // void main() becomes rlShaderMain(), called by the wrapper's own main().
    std::string text = source;
    text.replace(main, 4, "rlShaderMain");
    std::string wrapper = kBlendWrapper;
    for (size_t at = wrapper.find("@OUT@"); at != std::string::npos; at = wrapper.find("@OUT@"))
        wrapper.replace(at, 5, outputs[0].name);
    return text + wrapper;
}

} // namespace rl
