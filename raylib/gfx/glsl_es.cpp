// glsl_es.cpp - the browser's shaders: GLSL 3.30 sources as GLSL ES 3.00 for WebGL 2,
// and everything that makes the browser's pixels llvmpipe's, which the desktop's
// frames come from: the blending (below) and the default shader's vertex snap.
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
#include "gfx/glsl_es.h"

#include <cctype>

#if defined(__EMSCRIPTEN__)
#include "gfx/gl.h"
#include "gfx/programs.h"
#endif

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

#if defined(__EMSCRIPTEN__)
// In the browser the default shader puts each vertex where Mesa's llvmpipe, which
// makes the desktop's frames, would put it. llvmpipe snaps vertices to 1/256 px;
// Chromium's software WebGL (SwiftShader) snaps them to 1/16 px, so an edge up to
// 1/32 px beside a pixel centre would land on it and the texels would shift with it.
// Here each vertex is snapped to the 1/16 px grid first, 15/512 px further on, which
// puts the edge on the same side of every pixel centre as llvmpipe's (both cover a
// centre c from a left edge at x exactly when x < c + 1/512), and fragSnapShift says
// how far that is from llvmpipe's place. The fragment shader samples the texture
// where llvmpipe's quad has this pixel, so it takes llvmpipe's texel too (pixel y
// runs down, window y up).
// What is left differs only where llvmpipe itself snaps an edge onto a pixel centre
// and its own rounding picks the texel. On a GPU, edges move by at most 1/32 px.
const char *const kDefaultVertexSource = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
out vec2 fragSnapShift;
uniform mat4 mvp;
void main()
{
    vec2 reference = floor(vertexPosition.xy * 256.0 + 0.5) / 256.0;
    vec2 snapped = floor((vertexPosition.xy + 15.0 / 512.0) * 16.0 + 0.5) / 16.0;
    fragSnapShift = snapped - reference;
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(snapped, vertexPosition.z, 1.0);
}
)";

const char *const kDefaultFragmentSource = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
in vec2 fragSnapShift;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
out vec4 finalColor;
void main()
{
    vec2 uv = fragTexCoord + dFdx(fragTexCoord) * fragSnapShift.x -
              dFdy(fragTexCoord) * fragSnapShift.y;
    vec4 texelColor = texture(texture0, uv);
    finalColor = texelColor * colDiffuse * fragColor;
}
)";

void UseLlvmpipeBlending()
{
    // Fragment colours leave premultiplied (kBlendWrapper): the same result as the
    // desktop's glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
#endif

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
