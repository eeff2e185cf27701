// graphics_window.h - one small window for the renderer's pixel tests, and helpers
// that draw a frame or a render texture and read the bytes back.
#ifndef GRAPHICS_WINDOW_H
#define GRAPHICS_WINDOW_H

#include <functional>
#include <string>
#include <vector>

#include "raylib.h"
#include "test_support.h"

namespace gfx {

constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 64;

// Draws one frame between BeginDrawing and EndDrawing and returns what EndDrawing
// handed to the frame read-back hook (rows from the top, alpha 255).
test::Rgba RenderFrame(const std::function<void()> &draw);

// The render texture's pixels in drawing order: row 0 is what was drawn at y = 0.
test::Rgba ReadRenderTexture(RenderTexture2D target);
// The same pixels in GL's storage order (row 0 = the texture's first row in memory).
test::Rgba ReadRenderTextureStored(RenderTexture2D target);

// Reads w × h pixels at (x, y) of a framebuffer (0: the window's back buffer) straight
// from GL, past the layer, in any dialect (OpenGL ES 2.0 has one framebuffer binding
// and no read buffer to choose); the layer's binding is put back.
void ReadFramebuffer(unsigned int framebuffer, int x, int y, int w, int h, unsigned char *rgba);

// A texture made from width × height colours given row by row from the top.
Texture2D MakeTexture(int width, int height, const std::vector<Color> &pixels);

// The counters of what the renderer did while draw ran inside one frame.
RenderStats StatsOfFrame(const std::function<void()> &draw);

// Runs fn with stdout captured and returns what it printed.
std::string CaptureLog(const std::function<void()> &fn);

} // namespace gfx

#endif
