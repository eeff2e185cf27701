// web_shading.h - the browser's blending (web_shading.cpp), which with the fragment
// shaders that the GLSL ES conversion wraps blends as Mesa's llvmpipe does.
#ifndef RAYLIB_GFX_WEB_SHADING_H
#define RAYLIB_GFX_WEB_SHADING_H

namespace rl {

// Sets the blend function that, with the wrapped fragment shaders, blends as Mesa's
// llvmpipe does.
void UseLlvmpipeBlending();

} // namespace rl

#endif
