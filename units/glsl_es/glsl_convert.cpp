// glsl_convert.cpp - GLSL 3.30 in the language of the context (glsl_es.h).
//
// The layer's and the assets' shaders use what the four languages share, so a source
// keeps its maths and changes only in the words below. highp keeps the desktop's
// single-precision maths (mediump would move the colour mask's comparisons); a
// GLSL ES 1.00 fragment shader falls back to mediump where the GPU has no highp
// there, which the colour mask's 1.5/255 tolerance still allows.
#include <cstring>

#include "glsl_es/glsl_es.h"
#include "glsl_source.h"

namespace rl {
namespace {

using glsl::Is;
using glsl::Word;

// The precision of floats, ints and samplers. A sampler's default is lowp in GLSL ES
// fragment shaders, and Mesa then samples 8-bit texels at less than single precision:
// one step of 1/255 off where a tint's product lands near a half.
const char *const kEs300Header = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision highp sampler2D;";
const char *const kGlsl120Header = "#version 120";
const char *const kEs100VertexHeader =
    "#version 100\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;";
const char *const kEs100FragmentPrecision = "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                            "precision highp float;\nprecision highp int;\n"
                                            "precision highp sampler2D;\n"
                                            "#else\n"
                                            "precision mediump float;\nprecision mediump int;\n"
                                            "precision mediump sampler2D;\n"
                                            "#endif";
// GLSL ES 1.00 has dFdx, dFdy and fwidth only through this extension.
const char *const kDerivatives = "#extension GL_OES_standard_derivatives : enable\n";

bool UsesDerivatives(const std::string &code, const std::vector<Word> &words)
{
    for (const Word &word : words)
        if (Is(code, word, "dFdx") || Is(code, word, "dFdy") || Is(code, word, "fwidth"))
            return true;
    return false;
}

std::string Header(GlslTarget target, ShaderStage stage, bool derivatives)
{
    switch (target) {
    case GlslTarget::GlslEs300:
        return kEs300Header;
    case GlslTarget::Glsl120:
        return kGlsl120Header;
    case GlslTarget::GlslEs100:
        if (stage == ShaderStage::Vertex) return kEs100VertexHeader;
        return std::string("#version 100\n") + (derivatives ? kDerivatives : "") +
               kEs100FragmentPrecision;
    default:
        return "";
    }
}

bool IsPrecision(const std::string &code, const Word &word)
{
    return Is(code, word, "lowp") || Is(code, word, "mediump") || Is(code, word, "highp");
}

bool AfterDot(const std::string &code, const Word &word)
{
    size_t at = word.at;
    while (at > 0 && (code[at - 1] == ' ' || code[at - 1] == '\t')) at--;
    return at > 0 && code[at - 1] == '.';
}

bool FollowedByParenthesis(const std::string &code, const Word &word)
{
    const size_t next = glsl::SkipBlanks(code, word.at + word.size);
    return next < code.size() && code[next] == '(';
}

} // namespace

std::string ConvertGlsl330(const std::string &source, GlslTarget target, ShaderStage stage)
{
    if (target == GlslTarget::Glsl330) return source;
    const std::string code = glsl::CodeOnly(source);
    size_t versionStart = 0, versionEnd = 0;
    if (!glsl::FindVersion330(code, &versionStart, &versionEnd)) return source;
    const std::vector<Word> words = glsl::Words(code);

    glsl::Edits edits;
    edits.Replace(versionStart, versionEnd - versionStart,
                  Header(target, stage, UsesDerivatives(code, words)));
    if (target == GlslTarget::GlslEs300) return edits.ApplyTo(source);

    // GLSL 1.20 and GLSL ES 1.00. A fragment shader's one output becomes gl_FragColor.
    const bool fragment = stage == ShaderStage::Fragment;
    glsl::Output output;
    if (fragment) {
        const std::vector<glsl::Output> outputs = glsl::Outputs(code, words);
        if (outputs.size() == 1) {
            output = outputs[0];
            edits.Replace(output.start, output.end - output.start, "");
        }
    }
    const bool precisionWords = target == GlslTarget::GlslEs100; // GLSL 1.20 has none
    for (size_t i = 0; i < words.size(); i++) {
        const Word &word = words[i];
        if (word.at < versionEnd) continue; // the version line is replaced whole
        if (!output.name.empty() && word.at >= output.start && word.at < output.end) continue;
        if (word.directive) continue;
        if (word.global && word.startsStatement &&
            (Is(code, word, "in") || Is(code, word, "out"))) {
            // A global input or output; its layout(...) goes, as the attribute slots are
            // bound by name.
            const bool input = Is(code, word, "in");
            if (!fragment || input) {
                if (word.statementAt < word.at)
                    edits.Replace(word.statementAt, word.at - word.statementAt, "");
                edits.Replace(word.at, word.size, input && !fragment ? "attribute" : "varying");
            }
        } else if (!precisionWords && word.startsStatement && Is(code, word, "precision")) {
            const size_t end = code.find(';', word.at);
            if (end != std::string::npos) {
                edits.Replace(word.at, end + 1 - word.at, "");
                while (i + 1 < words.size() && words[i + 1].at < end) i++;
            }
        } else if (!precisionWords && IsPrecision(code, word)) {
            edits.Replace(word.at, word.size, "");
        } else if (Is(code, word, "texture") && FollowedByParenthesis(code, word) &&
                   !AfterDot(code, word)) {
            edits.Replace(word.at, word.size, "texture2D");
        } else if (!output.name.empty() && word.size == output.name.size() &&
                   code.compare(word.at, word.size, output.name) == 0 && !AfterDot(code, word)) {
            edits.Replace(word.at, word.size, "gl_FragColor");
        }
    }
    return edits.ApplyTo(source);
}

} // namespace rl
