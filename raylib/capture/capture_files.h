// capture_files.h - the files that capture writes: a screenshot (screenshot.cpp, or a
// download in the browser) and the GIF recording (gif_recorder.cpp). Part of the
// tools interface (raylib_tools.h).
#ifndef RAYLIB_CAPTURE_CAPTURE_FILES_H
#define RAYLIB_CAPTURE_CAPTURE_FILES_H

namespace rl {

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
