// gfx.h - the renderer, as the rest of the layer sees it: started on the framebuffer
// that the platform hands over, told where frames begin and end, and read back.
#ifndef RAYLIB_GFX_GFX_H
#define RAYLIB_GFX_GFX_H

#include "raylib.h"

namespace rl {

// Called once the platform has made and kept a context (gl_context.h), current.
// Frames are width × height; the window's framebuffer (the surface) is surfaceWidth ×
// surfaceHeight device pixels, or 0 × 0 for a headless context (gfx/frame_target.h).
// false when the renderer cannot start on it (the caller ends the process).
bool StartRenderer(int width, int height, int surfaceWidth, int surfaceHeight);
void StopRenderer();
// The surface's new size, between frames.
void ResizeSurface(int surfaceWidth, int surfaceHeight);
// RendererReady and FinishRenderTexture, and the image limits, are the tools
// interface's (raylib_tools.h).

// The "GL: OpenGL device information" lines.
void LogRendererInfo();
const char *RendererVersion();
// The dialect of the context in use ("OpenGL ES 3.0"), for the log.
const char *ContextName();

// The window's frames are width × height pixels; 0 × 0 while the renderer is stopped.
int FrameWidth();
int FrameHeight();

// BeginDrawing and EndDrawing: the frame's start on the window, and the replay of
// what it recorded (gfx/command_list.h) and the frame put onto the surface
// (gfx/frame_target.h). EndFrame counts the frame, and returns false when drawing is
// skipped: there is no frame to show.
void BeginFrame();
bool EndFrame();

// BeginTextureMode and EndTextureMode (null: the window), BeginShaderMode and
// EndShaderMode (0: the default program): where the drawing calls that follow go,
// and with which program.
void SetTextureMode(const RenderTexture2D *target);
void SetShaderMode(unsigned int program);

// While set, the drawing calls, clears and texture and shader modes do nothing;
// what is recorded is drawn first. The drawing calls ask DrawingSkipped.
void SkipDrawing(bool skipped);
bool DrawingSkipped();

// Reads the window's frame into rgba (width × height × 4 bytes), rows from the top,
// alpha forced to 255. Draws what is recorded first; allocates nothing.
void ReadFramePixels(unsigned char *rgba);

} // namespace rl

#endif
