// gl_context.h - what the current context is: whether it can serve a dialect (the
// platform asks before it keeps a context), and, once the platform has kept one, its
// dialect and the few facts of its extensions that the renderer needs. The platform
// chooses; everything in the renderer that differs between dialects asks here.
#ifndef RAYLIB_GFX_GL_CONTEXT_H
#define RAYLIB_GFX_GL_CONTEXT_H

#include <string>

#include "gl_dialect/gl_dialect.h"

namespace rl::gl {

// Why the current context cannot serve dialect (its kind, version, GLSL version or
// a missing extension), or "" when it can. The GL entry points must be loaded.
std::string ContextRefusal(GlDialect dialect);

// The current context speaks dialect from now on (ContextRefusal said it can), until
// ForgetContext.
void UseContext(GlDialect dialect);
void ForgetContext();

struct ContextFacts {
    const GlDialectInfo *dialect = nullptr; // null while no context is in use
    bool repeatAnySize = true; // repeat wrapping for textures of any size (ES 2.0 may not)
    // GL_RGBA8 as a texture's internal format; ES 2.0 takes the format itself, GL_RGBA,
    // unless an extension lets it name the size.
    bool sizedTextureFormats = true;
    unsigned int depthFormat = 0; // the depth renderbuffers' format
    bool packInvert = false;      // GL_MESA_pack_invert: the driver flips read-backs
    // glBlitFramebuffer, which magnifies the frame onto a larger window: 3.0 and ES 3.0
    // on, or OpenGL 2.1 with GL_ARB_framebuffer_object or GL_EXT_framebuffer_blit.
    bool blit = true;
};
const ContextFacts &Context();

} // namespace rl::gl

#endif
