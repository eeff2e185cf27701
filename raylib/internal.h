// internal.h - what the layer's source files share with each other. Not for the intro.
#ifndef RAYLIB_INTERNAL_H
#define RAYLIB_INTERNAL_H

#include "raylib.h"

namespace rl {

// ---- core.cpp: window, frame clock, input --------------------------------------
int ScreenWidth();
int ScreenHeight();
double MonotonicSeconds(); // seconds since an arbitrary start, steady clock
bool IsWindowReady();

// ---- graphics (batch.cpp, textures.cpp, shaders.cpp) ---------------------------
// Called by InitWindow once the GL context is current; false if the context is unusable.
bool InitGraphics(int width, int height);
void ShutdownGraphics();
// Binds the window's framebuffer and sets the pixel projection; start of BeginDrawing.
void BeginFrameGraphics();
// Draws what the batch has recorded.
void FlushBatch();
// Reads the window's back buffer into rgba (width × height × 4 bytes), rows from
// the top, alpha forced to 255. Flush first.
void ReadFramePixels(unsigned char *rgba);

// ---- capture.cpp: the F12 screenshot and Ctrl+F12 GIF keys ---------------------
void InitCaptureKeys(int width, int height);
void ShutdownCaptureKeys();
// Called by EndDrawing after the flush, before the swap. Reads pixels only when a
// screenshot is due or a recording runs, or a readback hook is set.
void CaptureFrame(double frameTime);
// Called by EndDrawing after polling events, with the keys pressed this frame.
void HandleCaptureKeys(bool f12Pressed, bool controlDown);

// ---- random.cpp -----------------------------------------------------------------
void SeedRandomFromClock();

} // namespace rl

#endif
