// glsl_es.cpp - the browser's shaders: GLSL 3.30 sources as GLSL ES 3.00 for WebGL 2,
// with the fragment shaders' colour made ready for llvmpipe's blending, which the
// desktop's frames come from (the blend function and the default shader's vertex snap
// are the layer's, in gfx/web_shading.cpp).
//
// The two languages agree on everything the layer's and the assets' shaders use, so
// the "#version 330" line becomes "#version 300 es" with a default precision. highp
// keeps the desktop's single-precision maths; mediump would move the colour-mask
// comparisons.
//
// Blending. Mesa's llvmpipe, which makes the reference frames, blends an 8-bit
// target as round(s * a / 255) + round(d * (255 - a) / 255): each term rounded on its
// own. A browser's GL rounds the exact sum once, so a half-transparent draw can come
// out one step lower. In the browser the layer therefore blends premultiplied colour
// (glBlendFuncSeparate(ONE, ONE_MINUS_SRC_ALPHA, SRC_ALPHA, ONE_MINUS_SRC_ALPHA)),
// and every fragment shader's main() is wrapped so that its colour leaves already
// multiplied and rounded as llvmpipe rounds the first term: the one rounding left
// to the browser is then llvmpipe's second. Opaque colours pass unchanged.
#include "glsl_es/glsl_es.h"

#include <cctype>

namespace rl {
namespace {

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Position of the word `word` (not part of a longer name) from `from` on, or npos.
size_t FindWord(const std::string &text, const std::string &word, size_t from = 0)
{
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && IsNameChar(text[at - 1]);
        const bool after = at + word.size() < text.size() && IsNameChar(text[at + word.size()]);
        if (!before && !after) return at;
    }
    return std::string::npos;
}

size_t SkipBlanks(const std::string &text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) at++;
    return at;
}

// The name of the shader's `out vec4 NAME;`, or "" when it has none.
std::string OutputName(const std::string &text)
{
    for (size_t at = FindWord(text, "out"); at != std::string::npos;
         at = FindWord(text, "out", at + 1)) {
        size_t type = SkipBlanks(text, at + 3);
        if (text.compare(type, 4, "vec4") != 0) continue;
        size_t name = SkipBlanks(text, type + 4);
        size_t end = name;
        while (end < text.size() && IsNameChar(text[end])) end++;
        if (end > name && SkipBlanks(text, end) < text.size() && text[SkipBlanks(text, end)] == ';')
            return text.substr(name, end - name);
    }
    return "";
}

constexpr const char *kPrecision = "#version 300 es\nprecision highp float;\nprecision highp int;";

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

std::string ToGlslEs(const std::string &source, bool fragment)
{
    std::string text = source;
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text.compare(start, 12, "#version 330") != 0) return text;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    text.replace(start, end - start, kPrecision);
    if (!fragment) return text;

    // void main() becomes rlShaderMain(), called by the wrapper's own main().
    const std::string output = OutputName(text);
    size_t main = std::string::npos;
    for (size_t at = FindWord(text, "main"); at != std::string::npos;
         at = FindWord(text, "main", at + 1)) {
        size_t open = SkipBlanks(text, at + 4);
        size_t voidAt = at;
        while (voidAt > 0 && std::isspace(static_cast<unsigned char>(text[voidAt - 1]))) voidAt--;
        if (open < text.size() && text[open] == '(' && voidAt >= 4 &&
            text.compare(voidAt - 4, 4, "void") == 0) {
            main = at;
            break;
        }
    }
    if (output.empty() || main == std::string::npos) return text; // left as it is
    text.replace(main, 4, "rlShaderMain");
    std::string wrapper = kBlendWrapper;
    for (size_t at = wrapper.find("@OUT@"); at != std::string::npos; at = wrapper.find("@OUT@"))
        wrapper.replace(at, 5, output);
    return text + wrapper;
}

} // namespace rl
