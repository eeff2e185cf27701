// renderer.cpp - the renderer's start and stop, the frame's bounds and the read-back of
// a finished frame: the top of gfx/, which core.cpp and capture/ call.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gfx/command_list.h"
#include "gfx/frame_target.h"
#include "gfx/gfx.h"
#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"
#include "gfx/vertex_stream.h"
#if defined(__EMSCRIPTEN__)
#include "gfx/web_shading.h"
#endif

#ifndef GL_PACK_INVERT_MESA
#define GL_PACK_INVERT_MESA 0x8758 // GL_MESA_pack_invert, where the headers lack it
#endif

namespace rl {
namespace {

struct Renderer {
    bool ready = false;
    bool drawingSkipped = false;        // SetDrawingSkipped
    unsigned char *rowBuffer = nullptr; // one row, for flipping the read-back frame
    bool packInvert = false;            // GL_MESA_pack_invert: the driver flips read-backs
} renderer;

// The fixed draw state, set once for the life of the context.
void SetFixedState()
{
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // mirrored and rotated quads turn their winding
#if defined(__EMSCRIPTEN__)
    UseLlvmpipeBlending();
#else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // alpha blends like the colours
#endif
}

const char *GlString(GLenum name)
{
    const char *text = reinterpret_cast<const char *>(glGetString(name));
    return text ? text : "?";
}

bool CheckContext()
{
#if defined(__EMSCRIPTEN__)
    // The browser gives WebGL 2 or nothing; its version says "OpenGL ES 3.0 (WebGL 2.0 ...)".
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3.", 12) != 0) {
        TraceLog(LOG_WARNING, "GL: OpenGL ES 3.0 (WebGL 2) required, the context offers %s",
                 version ? version : "nothing");
        return false;
    }
    return true;
#else
    if (!ContextIsDesktopGl()) {
        TraceLog(LOG_WARNING, "GL: The context is not desktop OpenGL");
        return false;
    }
    const int version = ContextGlVersion();
    int profile = 0;
    if (version >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (version < 33 || !(profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
        TraceLog(LOG_WARNING, "GL: OpenGL 3.3 core profile required, the context offers %d.%d%s",
                 version / 10, version % 10,
                 (profile & GL_CONTEXT_CORE_PROFILE_BIT) ? " core" : "");
        return false;
    }
    return true;
#endif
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

const char *RequiredContext()
{
#if defined(__EMSCRIPTEN__)
    return "OpenGL ES 3.0 (WebGL 2)";
#else
    return "OpenGL 3.3 core";
#endif
}

bool StartRenderer(int width, int height, int surfaceWidth, int surfaceHeight)
{
    if (renderer.ready) return true;
    if (width <= 0 || height <= 0 || !CheckContext()) return false;
    renderer.rowBuffer = static_cast<unsigned char *>(std::malloc(size_t(width) * 4));
    if (!renderer.rowBuffer) return false;
#if !defined(__EMSCRIPTEN__)
    renderer.packInvert = ContextHasExtension("GL_MESA_pack_invert");
#endif

    gl::ResetState();
    SetFixedState();
    if (!StartFrameTarget(width, height, surfaceWidth, surfaceHeight) || !StartPrograms() ||
        !StartVertexStream() || !StartCommandList(FrameFramebuffer(), width, height)) {
        StopRenderer();
        return false;
    }
    gl::Stats() = RenderStats{}; // the counters start with the first frame
    renderer.ready = true;
    return true;
}

void StopRenderer()
{
    renderer.ready = false;
    StopCommandList();
    StopVertexStream();
    StopPrograms();
    StopFrameTarget();
    std::free(renderer.rowBuffer);
    renderer.rowBuffer = nullptr;
}

bool RendererReady()
{
    return renderer.ready;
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
    if (renderer.ready && !renderer.drawingSkipped) SetWindowTarget();
}

bool EndFrame()
{
    ReplayCommands(); // with drawing skipped nothing is recorded
    gl::Stats().frames++;
    if (renderer.drawingSkipped) return false;
    if (renderer.ready) PresentFrame();
    return true;
}

void ResizeSurface(int surfaceWidth, int surfaceHeight)
{
    if (!renderer.ready) return;
    ReplayCommands(); // what is recorded goes where it was meant to
    ResizeFrameSurface(surfaceWidth, surfaceHeight);
    SetWindowFramebuffer(FrameFramebuffer());
}

void SetTextureMode(const RenderTexture2D *target)
{
    if (!renderer.ready || renderer.drawingSkipped) return;
    if (target)
        SetRenderTextureTarget(*target);
    else
        SetWindowTarget();
}

void SetShaderMode(unsigned int program)
{
    if (renderer.ready && !renderer.drawingSkipped) SetDrawProgram(program);
}

void FinishRenderTexture(unsigned int framebuffer)
{
    if (renderer.ready && framebuffer != 0) FinishRenderTextureCommands(framebuffer);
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
    if (!renderer.ready || !rgba) return;
    ReplayCommands();
    const DrawTarget &window = WindowTarget();
    const int w = window.width, h = window.height;
    const bool packInvert = renderer.packInvert;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window.framebuffer);
    glReadBuffer(window.framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows come bottom-up; where the driver can, it writes them top-down itself.
    if (packInvert) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (packInvert) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    const unsigned int bound = gl::BoundFramebuffer();
    if (bound != ~0u) glBindFramebuffer(GL_READ_FRAMEBUFFER, bound);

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
