// frame_target.cpp - the frame's framebuffer and the magnifying copy; the rules are at
// the top of frame_target.h.
#include "gfx/frame_target.h"

#include "gfx/gl.h"
#include "gfx/gl_context.h"
#include "gfx/gl_state.h"
#include "raylib.h"

namespace rl {
namespace {

struct FrameTarget {
    int width = 0, height = 0;               // the frame
    int surfaceWidth = 0, surfaceHeight = 0; // 0 × 0: no surface
    gl::RenderTarget offscreen;              // while frames are drawn off-screen
    bool magnifies = false;                  // PresentFrame copies onto the surface
} frameTarget;

void DeleteOffscreen(gl::RenderTarget *o)
{
    if (o->framebuffer) gl::DeleteRenderTarget(*o);
    *o = gl::RenderTarget{};
}

// The off-screen frame, a render texture's objects; false (with nothing left behind)
// when it cannot be made.
bool MakeOffscreen(int width, int height, gl::RenderTarget *o)
{
    unsigned int status = 0;
    if (!gl::CreateRenderTarget(width, height, o, &status)) {
        TraceLog(LOG_WARNING, "GL: The off-screen frame (%i x %i) could not be made (status 0x%x)",
                 width, height, status);
        return false;
    }
    TraceLog(LOG_INFO, "    > Off-screen framebuffer: %i x %i RGBA8 + depth", width, height);
    return true;
}

bool HasSurface()
{
    return frameTarget.surfaceWidth > 0 && frameTarget.surfaceHeight > 0;
}

// A surface larger than the frame that this context cannot copy the frame onto.
bool CannotMagnify()
{
    const FrameTarget &t = frameTarget;
    return HasSurface() && !gl::Context().blit &&
           (t.surfaceWidth != t.width || t.surfaceHeight != t.height);
}

// Frames go straight into a surface of the frame's size (or one this context cannot
// magnify onto), and off-screen otherwise.
bool Fit()
{
    FrameTarget &t = frameTarget;
    const bool direct =
        HasSurface() &&
        ((t.surfaceWidth == t.width && t.surfaceHeight == t.height) || CannotMagnify());
    if (direct) {
        DeleteOffscreen(&t.offscreen);
        t.magnifies = false;
        return true;
    }
    if (!t.offscreen.framebuffer && !MakeOffscreen(t.width, t.height, &t.offscreen)) {
        t.magnifies = false;
        return false;
    }
    t.magnifies = HasSurface();
    return true;
}

void LogSurface()
{
    const FrameTarget &t = frameTarget;
    if (CannotMagnify())
        TraceLog(LOG_WARNING,
                 "DISPLAY: The window's framebuffer is %i x %i, and this context cannot "
                 "magnify the %i x %i frame into it: the frame fills its lower left corner",
                 t.surfaceWidth, t.surfaceHeight, t.width, t.height);
    else if (t.magnifies)
        TraceLog(LOG_INFO,
                 "DISPLAY: The window's framebuffer is %i x %i: each %i x %i frame is "
                 "magnified into it",
                 t.surfaceWidth, t.surfaceHeight, t.width, t.height);
    else if (HasSurface())
        TraceLog(LOG_INFO,
                 "DISPLAY: The window's framebuffer is %i x %i: frames are drawn "
                 "straight into it",
                 t.surfaceWidth, t.surfaceHeight);
}

} // namespace

bool StartFrameTarget(int width, int height, int surfaceWidth, int surfaceHeight)
{
    frameTarget = FrameTarget{};
    frameTarget.width = width;
    frameTarget.height = height;
    frameTarget.surfaceWidth = surfaceWidth;
    frameTarget.surfaceHeight = surfaceHeight;
    if (!Fit()) {
        TraceLog(LOG_WARNING, "GL: The off-screen frame (%i x %i) cannot be made", width, height);
        return false;
    }
    // An unscaled window's log stays as it was.
    if (frameTarget.magnifies || CannotMagnify()) LogSurface();
    return true;
}

void StopFrameTarget()
{
    DeleteOffscreen(&frameTarget.offscreen);
    frameTarget = FrameTarget{};
}

void ResizeFrameSurface(int surfaceWidth, int surfaceHeight)
{
    FrameTarget &t = frameTarget;
    if (surfaceWidth == t.surfaceWidth && surfaceHeight == t.surfaceHeight) return;
    t.surfaceWidth = surfaceWidth;
    t.surfaceHeight = surfaceHeight;
    if (!Fit())
        TraceLog(LOG_WARNING,
                 "GL: The off-screen frame (%i x %i) cannot be made: frames are "
                 "drawn straight into the %i x %i window",
                 t.width, t.height, surfaceWidth, surfaceHeight);
    else
        LogSurface();
}

unsigned int FrameFramebuffer()
{
    return frameTarget.offscreen.framebuffer;
}

void PresentFrame()
{
    const FrameTarget &t = frameTarget;
    if (!t.magnifies) return;
    gl::ClearScissor(); // the scissor would clip the copy too
    gl::BindFramebuffers(t.offscreen.framebuffer, 0);
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.surfaceWidth, t.surfaceHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace rl
