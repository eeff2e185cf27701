// capture.h - the capture room: the frame readback hook, the F12 screenshot and the
// Ctrl+F12 GIF recorder. core.cpp calls the first four; the rest is the room's own.
#ifndef RAYLIB_CAPTURE_CAPTURE_H
#define RAYLIB_CAPTURE_CAPTURE_H

#include "raylib.h"

namespace rl {

// ---- capture_keys.cpp --------------------------------------------------------------
void StartCapture(int width, int height);
// Finishes and saves a recording that is still open, and frees the buffers.
void StopCapture();
// Called by EndDrawing after the last flush, before the frame is presented. Reads
// pixels only when a readback hook is set, a screenshot is due, or the recorder takes
// this frame. frameTime is the frame's timestamp in seconds: the monotonic clock, or
// the virtual clock when it is on.
void CaptureFrame(double frameTime);
// Called by EndDrawing after polling events, when F12 was pressed this frame.
void HandleCaptureKey(bool controlDown);

// ---- screenshot.cpp ----------------------------------------------------------------
// Saves rgba as the next free screenshotNNN.png in the working directory; logs INFO
// with the name, or a WARNING when it cannot be written.
bool TakeScreenshot(const unsigned char *rgba, int width, int height);

// ---- gif_recorder.cpp --------------------------------------------------------------
// Opens a recording into the working directory (WARNING and false if it cannot).
bool StartGifRecording(int width, int height);
// Ends the recording; a worker finishes and names the file in the background.
void StopGifRecording();
bool IsGifRecording();
// Called once per frame with its timestamp: true when the recorder takes this
// frame, which must then be handed over with PutGifFrame.
bool GifFrameWanted(double frameTime);
void PutGifFrame(const unsigned char *rgba);
// Waits until a stopped recording's file is finished.
void FinishGifRecorder();
// Stops and finishes any recording and frees the recorder's buffers.
void ReleaseGifRecorder();

} // namespace rl

#endif
