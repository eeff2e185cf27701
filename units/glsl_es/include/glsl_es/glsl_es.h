// glsl_es.h - the layer's shaders, written in GLSL 3.30, in the language of the
// context they run on, and the browser's change to their colour output.
//
// Every shader the layer builds is a "#version 330" source: its own default pair and
// the assets' (gfx/colormask.fs). ConvertGlsl330 rewrites one for the dialect the
// context speaks (gl_dialect.h): GLSL ES 3.00 changes only the version line; GLSL
// 1.20 and GLSL ES 1.00 also take attribute and varying for the global in and out,
// texture2D for texture, and gl_FragColor for the one vec4 output. What they cannot
// say (integer maths, interface blocks, texelFetch, several outputs) is left as it
// is, and the compiler refuses it.
//
// PremultiplyOutput is a different matter: the browser's pixel imitation of
// llvmpipe (glsl_premultiply.cpp). It wraps a fragment shader's main() so that its
// colour leaves premultiplied and rounded as Mesa's blending rounds, for the
// blending that the browser build sets (gfx/web_shading.cpp).
#ifndef UNIT_GLSL_ES_GLSL_ES_H
#define UNIT_GLSL_ES_GLSL_ES_H

#include <string>

namespace rl {

enum class GlslTarget { Glsl330, GlslEs300, Glsl120, GlslEs100 };
enum class ShaderStage { Vertex, Fragment };

// A "#version 330" source (leading blank lines allowed, "core" too) in the target
// language. Sources of any other version, or none, come back unchanged, and so does
// every source for Glsl330.
std::string ConvertGlsl330(const std::string &source, GlslTarget target, ShaderStage stage);

// A "#version 330" fragment source whose main() is renamed and called from a new
// main() that premultiplies its vec4 output, rounded as llvmpipe rounds. A source
// without such an output or main(), or of another version, comes back unchanged.
std::string PremultiplyOutput(const std::string &source);

} // namespace rl

#endif
