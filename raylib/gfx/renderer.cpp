// renderer.cpp - the renderer's start and stop, the frame's bounds and the read-back of
// a finished frame: the top of gfx/, which core.cpp and capture/ call.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gfx/command_list.h"
#include "gfx/frame_target.h"
#include "gfx/gfx.h"
#include "gfx/gl.h"
#include "gfx/gl_context.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"
#include "gfx/shading.h"
#include "gfx/vertex_stream.h"

#ifndef GL_PACK_INVERT_MESA
#define GL_PACK_INVERT_MESA 0x8758 // GL_MESA_pack_invert, where the headers lack it
#endif

namespace rl {
namespace {

// Ready is the command list's: it starts last and stops first.
struct Renderer {
    bool drawingSkipped = false;        // SetDrawingSkipped
    unsigned char *rowBuffer = nullptr; // one row, for flipping the read-back frame
} renderer;

// The fixed draw state, set once for the life of the context.
void SetFixedState()
{
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // mirrored and rotated quads turn their winding
    UseBlendFunction();
}

const char *GlString(GLenum name)
{
    const char *text = reinterpret_cast<const char *>(glGetString(name));
    return text ? text : "?";
}

} // namespace

void LogRendererInfo()
{
    TraceLog(LOG_INFO, "GL: OpenGL device information:");
    TraceLog(LOG_INFO, "    > Vendor:   %s", GlString(GL_VENDOR));
    TraceLog(LOG_INFO, "    > Renderer: %s", GlString(GL_RENDERER));
    TraceLog(LOG_INFO, "    > Version:  %s", GlString(GL_VERSION));
    TraceLog(LOG_INFO, "    > GLSL:     %s", GlString(GL_SHADING_LANGUAGE_VERSION));
}

const char *RendererVersion()
{
    return GlString(GL_VERSION);
}

const char *ContextName()
{
    const GlDialectInfo *dialect = gl::Context().dialect;
    return dialect ? dialect->name : "no";
}

bool StartRenderer(int width, int height, int surfaceWidth, int surfaceHeight)
{
    if (RendererReady()) return true;
    // The platform keeps a context for one dialect (gl_context.h) before this.
    if (width <= 0 || height <= 0 || !gl::Context().dialect) return false;
    renderer.rowBuffer = static_cast<unsigned char *>(std::malloc(size_t(width) * 4));
    if (!renderer.rowBuffer) return false;

    gl::ResetState();
    SetFixedState();
    if (!StartFrameTarget(width, height, surfaceWidth, surfaceHeight) || !StartPrograms() ||
        !StartVertexStream() || !StartCommandList(FrameFramebuffer(), width, height)) {
        StopRenderer();
        return false;
    }
    gl::Stats() = RenderStats{}; // the counters start with the first frame
    return true;
}

void StopRenderer()
{
    StopCommandList();
    StopVertexStream();
    StopPrograms();
    StopFrameTarget();
    std::free(renderer.rowBuffer);
    renderer.rowBuffer = nullptr;
}

bool RendererReady()
{
    return CommandListReady();
}

int FrameWidth()
{
    return WindowTarget().width;
}

int FrameHeight()
{
    return WindowTarget().height;
}

void BeginFrame()
{
    if (RendererReady() && !renderer.drawingSkipped) SetWindowTarget();
}

bool EndFrame()
{
    ReplayCommands(); // with drawing skipped nothing is recorded
    gl::Stats().frames++;
    if (renderer.drawingSkipped) return false;
    if (RendererReady()) PresentFrame();
    return true;
}

void ResizeSurface(int surfaceWidth, int surfaceHeight)
{
    if (!RendererReady()) return;
    ReplayCommands(); // what is recorded goes where it was meant to
    ResizeFrameSurface(surfaceWidth, surfaceHeight);
    SetWindowFramebuffer(FrameFramebuffer());
}

void SetTextureMode(const RenderTexture2D *target)
{
    if (!RendererReady() || renderer.drawingSkipped) return;
    if (target)
        SetRenderTextureTarget(*target);
    else
        SetWindowTarget();
}

void SetShaderMode(unsigned int program)
{
    if (RendererReady() && !renderer.drawingSkipped) SetDrawProgram(program);
}

void FinishRenderTexture(unsigned int framebuffer)
{
    if (RendererReady() && framebuffer != 0) FinishRenderTextureCommands(framebuffer);
}

void SkipDrawing(bool skipped)
{
    ReplayCommands();
    renderer.drawingSkipped = skipped;
}

bool DrawingSkipped()
{
    return renderer.drawingSkipped;
}

void ReadFramePixels(unsigned char *rgba)
{
    if (!RendererReady() || !rgba) return;
    ReplayCommands();
    const DrawTarget &window = WindowTarget();
    const int w = window.width, h = window.height;
    const bool packInvert = gl::Context().packInvert;
    // Read from the colour buffer that frames are drawn to: the window's back buffer,
    // or the off-screen framebuffer's one attachment.
    gl::BindFramebuffer(window.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows come bottom-up; where the driver can, it writes them top-down itself.
    if (packInvert) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (packInvert) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);

    const size_t stride = size_t(w) * 4;
    if (!packInvert) {
        for (int y = 0; y < h / 2; y++) {
            unsigned char *top = rgba + size_t(y) * stride;
            unsigned char *bottom = rgba + size_t(h - 1 - y) * stride;
            std::memcpy(renderer.rowBuffer, top, stride);
            std::memcpy(top, bottom, stride);
            std::memcpy(bottom, renderer.rowBuffer, stride);
        }
    }
    // Alpha to 255 a whole pixel at a time: the compiler vectorises this, where a loop
    // over every fourth byte stays byte by byte.
    const unsigned char opaque[4] = {0, 0, 0, 255};
    uint32_t alpha;
    std::memcpy(&alpha, opaque, 4);
    for (size_t i = 0; i < stride * size_t(h); i += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, rgba + i, 4);
        pixel |= alpha;
        std::memcpy(rgba + i, &pixel, 4);
    }
}

} // namespace rl
