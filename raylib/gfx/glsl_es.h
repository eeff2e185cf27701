// glsl_es.h - the browser's shaders and blending, made to give llvmpipe's pixels
// (glsl_es.cpp); the default shader's browser sources are defined there too.
#ifndef RAYLIB_GFX_GLSL_ES_H
#define RAYLIB_GFX_GLSL_ES_H

#include <string>

namespace rl {

// A "#version 330" source as GLSL ES 3.00 with a default precision. A fragment
// shader's main() is wrapped so its colour leaves premultiplied, rounded as Mesa's
// blending rounds (the browser build blends premultiplied colour). Sources of any
// other version come back unchanged. The browser build compiles every stage
// through it; the desktop build only tests it.
std::string ToGlslEs(const std::string &source, bool fragment);

#if defined(__EMSCRIPTEN__)
// Sets the blend function that, with the wrapped fragment shaders, blends as Mesa's
// llvmpipe does.
void UseLlvmpipeBlending();
#endif

} // namespace rl

#endif
