// gfx.h - the renderer, as the rest of the layer sees it: started on the framebuffer
// that the platform hands over, told where frames begin and end, and read back.
#ifndef RAYLIB_GFX_GFX_H
#define RAYLIB_GFX_GFX_H

#include "raylib.h"

namespace rl {

// Called once the GL context is current. windowFramebuffer is where the window's
// frames go: 0 for a real window, an off-screen framebuffer for a headless context.
// false when the context cannot serve (the caller ends the process).
bool StartRenderer(unsigned int windowFramebuffer, int width, int height);
void StopRenderer();
// true between a successful StartRenderer and StopRenderer.
bool RendererReady();
// The "GL: OpenGL device information" lines.
void LogRendererInfo();
const char *RendererVersion();
// What the renderer needs of the context: "OpenGL 3.3 core", or OpenGL ES 3.0 in a browser.
const char *RequiredContext();

// BeginDrawing and EndDrawing: the frame's start, and its last flush.
void BeginFrame();
void EndFrame();

// While set, the drawing calls, clears and texture and shader modes do nothing.
void SkipDrawing(bool skipped);

// Reads the window's frame into rgba (width × height × 4 bytes), rows from the top,
// alpha forced to 255. Draws pending quads first; allocates nothing.
void ReadFramePixels(unsigned char *rgba);

// Draws whatever a render texture's passes still hold back (gfx/held_pass.h), so that
// its pixels can be read straight from GL. The drawing calls do this themselves; a
// reader outside them (a test looking into a render texture) calls it first.
void FinishRenderTexture(unsigned int fbo);

// The largest image LoadImage accepts.
constexpr int MAX_IMAGE_SIDE = 16384;
constexpr long long MAX_IMAGE_PIXELS = 64ll * 1024 * 1024;

} // namespace rl

#endif
