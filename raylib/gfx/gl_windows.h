// gl_windows.h - OpenGL 3.3 core on Windows, through a loader that glad (Debian's
// python3-glad) generates from Khronos' registry when the Windows build is configured.
// libepoxy would do the same job, but its Windows build keeps a per-thread dispatch
// table for every GL entry point there is: 1.4 MB of a program that is meant to stay
// under 1.5 MB. glad's holds the 3.3 core functions alone (0.18 MB).
//
// The GLFW platform loads the entry points once its context is current. Below are the
// renderer's three questions about the context (gl.h), answered by GL itself.
#ifndef RAYLIB_GFX_GL_WINDOWS_H
#define RAYLIB_GFX_GL_WINDOWS_H

#include <glad/gl.h>

#include <cstring>

namespace rl {

// A WGL context is always desktop OpenGL.
inline bool ContextIsDesktopGl()
{
    return true;
}

// The context's version as major * 10 + minor (33 for 3.3).
inline int ContextGlVersion()
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return int(major) * 10 + int(minor);
}

inline bool ContextHasExtension(const char *name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; i++) {
        const char *extension =
            reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

} // namespace rl

#endif
