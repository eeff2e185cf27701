// gl_windows.h - OpenGL on Windows, through a loader that glad (Debian's python3-glad)
// generates from Khronos' registry when the Windows build is configured: the OpenGL
// 3.3 core and OpenGL ES 3.0 entry points in one set, with the framebuffer extension
// that OpenGL 2.1 draws its render textures through, found under either name.
// libepoxy would do the same job, but its Windows build keeps a per-thread dispatch
// table for every GL entry point there is: 1.4 MB of a program that is meant to stay
// under 1.5 MB.
//
// The GLFW platform loads the entry points once its context is current: gladLoadGL
// for a desktop context, gladLoadGLES2 for an ES one.
#ifndef RAYLIB_GFX_GL_WINDOWS_H
#define RAYLIB_GFX_GL_WINDOWS_H

#include <glad/gl.h>

#endif
