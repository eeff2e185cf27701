// gl.h - the header that declares the OpenGL entry points the renderer calls: libepoxy
// on the desktop, glad's loader on Windows (gl_windows.h), WebGL 2's in the browser.
// Which of them a context has is its dialect's matter (gl_context.h), asked at run time.
#ifndef RAYLIB_GFX_GL_H
#define RAYLIB_GFX_GL_H

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "gfx/gl_windows.h"
#else
#include <epoxy/gl.h>
#endif

#endif
