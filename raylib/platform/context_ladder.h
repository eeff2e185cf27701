// context_ladder.h - a platform's climb down the ladder of contexts (gl_dialect.h):
// each rung the platform offers is made current, asked whether the renderer can serve
// it (gl_context.h), and kept or dropped. The one kept is the dialect the renderer
// speaks from then on. The GLFW desktop (X11, Wayland, Windows), the EGL headless
// context and the browser's canvas each climb it.
#ifndef RAYLIB_PLATFORM_CONTEXT_LADDER_H
#define RAYLIB_PLATFORM_CONTEXT_LADDER_H

#include <span>
#include <string>

#include "gl_dialect/gl_dialect.h"

namespace rl {

// What a platform does for one rung.
class ContextMaker {
  public:
    virtual ~ContextMaker() = default;
    // Makes a context of the dialect current, its entry points loaded: true; or false
    // with *why, and nothing left of it.
    virtual bool MakeContext(GlDialect dialect, std::string *why) = 0;
    // Releases the context that MakeContext made (the renderer refused it).
    virtual void DropContext() = 0;
};

// Every rung, as the desktop platforms offer them.
std::span<const GlDialect> AllRungs();

// Climbs the rungs offered, or only the one that INTRO_GL_CONTEXT names. Made: the
// context is current and in use, the INFO line that names it (and the rungs passed
// over, and why) is logged, and the result is true. Otherwise false, with *failure
// the words of the line that names each rung tried and its refusal, which the caller
// logs as an ERROR, or as a WARNING where it has another way on.
bool ClimbContextLadder(ContextMaker &maker, std::span<const GlDialect> offered,
                        std::string *failure);
// The context kept is gone: the platform closed it.
void LeaveContext();

} // namespace rl

#endif
