// capture.cpp - the frame readback hook and the capture keys.
//
// F12 saves a screenshot, Ctrl+F12 starts and stops a GIF recording (gif_recorder.cpp).
// Keys are handled after the frame is presented, so F12 saves the frame that follows
// the key press: its pixels are read before that frame is presented.
//
// Pixels are read only in a frame that needs them: a readback hook is set, a
// screenshot is due, or the recorder takes this frame. The buffer for them is made
// when one does, and freed at the first frame that needs none (a screenshot taken,
// a recording over).
#include <memory>
#include <new>
#if defined(__GLIBC__) // known once a C library header is in
#include <malloc.h>
#endif

#include "capture/capture.h"
#include "gfx/gfx.h"
#include "raylib_tools.h"

#include "raylib.h"

namespace {

struct Capture {
    FrameReadbackCallback readbackCallback = nullptr;
    void *readbackUser = nullptr;
    std::unique_ptr<unsigned char[]> framePixels; // made when a frame is first read
    bool screenshotDue = false;
} capture;

} // namespace

void SetFrameReadback(FrameReadbackCallback callback, void *user)
{
    capture.readbackCallback = callback;
    capture.readbackUser = user;
}

namespace rl {

void StartCapture()
{
    capture.framePixels.reset();
    capture.screenshotDue = false;
}

void StopCapture()
{
    ReleaseGifRecorder(); // an open recording is finished and saved
    capture.framePixels.reset();
    capture.screenshotDue = false;
}

void CaptureFrame(double frameTime)
{
    const int width = FrameWidth(), height = FrameHeight();
    if (width == 0 || height == 0) return;
    const bool record = GifFrameWanted(frameTime);
    if (!capture.readbackCallback && !capture.screenshotDue && !record) {
        if (capture.framePixels) {
            capture.framePixels.reset();
            ReturnFreedMemory();
        }
        return;
    }

    if (!capture.framePixels) {
        capture.framePixels.reset(new (std::nothrow) unsigned char[size_t(width) * height * 4]);
        if (!capture.framePixels) {
            TraceLog(LOG_WARNING, "SYSTEM: No memory to read the frame back");
            capture.screenshotDue = false;
            return;
        }
    }
    unsigned char *pixels = capture.framePixels.get();
    ReadFramePixels(pixels);
    if (capture.readbackCallback)
        capture.readbackCallback(pixels, width, height, capture.readbackUser);
    if (record) PutGifFrame(pixels);
    if (capture.screenshotDue) {
        capture.screenshotDue = false;
        TakeScreenshot(pixels, width, height);
    }
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HandleCaptureKey(bool controlDown)
{
    if (FrameWidth() == 0 || FrameHeight() == 0) return;
    if (!controlDown) {
        capture.screenshotDue = true;
    } else if (IsGifRecording()) {
        StopGifRecording();
    } else {
        StartGifRecording(FrameWidth(), FrameHeight());
    }
}

} // namespace rl
