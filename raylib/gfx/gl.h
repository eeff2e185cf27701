// gl.h - the OpenGL entry points the renderer uses: OpenGL 3.3 core through libepoxy
// on the desktop (through glad on Windows); OpenGL ES 3.0 (WebGL 2) in the browser.
#ifndef RAYLIB_GFX_GL_H
#define RAYLIB_GFX_GL_H

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "gfx/gl_windows.h"
#else
#include <epoxy/gl.h>

namespace rl {
// What the renderer asks of the context: its kind, its version as major * 10 + minor,
// and its extensions.
inline bool ContextIsDesktopGl()
{
    return epoxy_is_desktop_gl();
}
inline int ContextGlVersion()
{
    return epoxy_gl_version();
}
inline bool ContextHasExtension(const char *name)
{
    return epoxy_has_gl_extension(name);
}
} // namespace rl
#endif

#endif
