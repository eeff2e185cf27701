// shading.h - how the build's pixels are made: the default program's sources, the
// blend function, and what a fragment shader's source gets before it is compiled.
// On the desktop and on Windows the pixels are the driver's own (shading.cpp); in the
// browser, whose rasterisers are not llvmpipe, they imitate llvmpipe's, of which the
// reference frames are made (web_shading.cpp). raylib/CMakeLists.txt picks the file.
//
// This is apart from the dialect (gl_context.h): the sources here are GLSL 3.30, and
// programs.cpp converts them, as every other source, for the context's language.
#ifndef RAYLIB_GFX_SHADING_H
#define RAYLIB_GFX_SHADING_H

#include <string>

namespace rl {

// The default program's sources; LoadShader also takes the vertex one where it is
// given no file.
extern const char *const kDefaultVertexSource;
extern const char *const kDefaultFragmentSource;

// Sets the blend function that every blended draw uses, once for the context.
void UseBlendFunction();

// A fragment shader's GLSL 3.30 source as this build compiles it.
std::string ShadeFragmentSource(const std::string &source);

} // namespace rl

#endif
