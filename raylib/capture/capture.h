// capture.h - the capture room as core.cpp sees it: the frame readback hook, the F12
// screenshot and the Ctrl+F12 GIF recorder (capture.cpp; the files themselves, which
// the tests reach too, are declared in raylib_tools.h).
#ifndef RAYLIB_CAPTURE_CAPTURE_H
#define RAYLIB_CAPTURE_CAPTURE_H

#include "raylib.h"

namespace rl {

// Once the renderer runs: frames are the renderer's size (gfx.h's FrameWidth).
void StartCapture();
// Finishes and saves a recording that is still open, and frees the buffers.
void StopCapture();
// Called by EndDrawing once the frame is drawn, before it is presented. Reads
// pixels only when a readback hook is set, a screenshot is due, or the recorder takes
// this frame. frameTime is the frame's timestamp in seconds: the monotonic clock, or
// the virtual clock when it is on.
void CaptureFrame(double frameTime);
// Called by EndDrawing after polling events, when F12 was pressed this frame.
void HandleCaptureKey(bool controlDown);
// After the capture's big buffers are freed: hands the freed memory back to the
// system. glibc keeps freed blocks of their size in the heap for reuse once a larger
// block has been freed (the decoded sound's), so a show that captured once would
// otherwise hold them for good.
void ReturnFreedMemory();

} // namespace rl

#endif
