// capture.cpp - the frame readback hook and the capture keys.
//
// F12 saves a screenshot, Ctrl+F12 starts and stops a GIF recording (gif_recorder.cpp).
// Keys are handled after the frame is presented, so F12 saves the frame that follows
// the key press: its pixels are read before that frame is presented.
//
// Pixels are read only in a frame that needs them: a readback hook is set, a
// screenshot is due, or the recorder takes this frame. The buffer for them is made
// the first time one does.
#include <memory>
#include <new>

#include "capture/capture.h"
#include "gfx/gfx.h"

#include "raylib.h"

namespace {

FrameReadbackCallback readbackCallback = nullptr;
void *readbackUser = nullptr;

int frameWidth = 0;
int frameHeight = 0;
std::unique_ptr<unsigned char[]> framePixels;
bool screenshotDue = false;

} // namespace

void SetFrameReadback(FrameReadbackCallback callback, void *user)
{
    readbackCallback = callback;
    readbackUser = user;
}

namespace rl {

void StartCapture(int width, int height)
{
    frameWidth = width > 0 ? width : 0;
    frameHeight = height > 0 ? height : 0;
    framePixels.reset();
    screenshotDue = false;
}

void StopCapture()
{
    ReleaseGifRecorder(); // an open recording is finished and saved
    framePixels.reset();
    frameWidth = frameHeight = 0;
    screenshotDue = false;
}

void CaptureFrame(double frameTime)
{
    if (frameWidth == 0 || frameHeight == 0) return;
    const bool record = GifFrameWanted(frameTime);
    if (!readbackCallback && !screenshotDue && !record) return;

    if (!framePixels) {
        framePixels.reset(new (std::nothrow) unsigned char[size_t(frameWidth) * frameHeight * 4]);
        if (!framePixels) {
            TraceLog(LOG_WARNING, "SYSTEM: No memory to read the frame back");
            screenshotDue = false;
            return;
        }
    }
    unsigned char *pixels = framePixels.get();
    ReadFramePixels(pixels);
    if (readbackCallback) readbackCallback(pixels, frameWidth, frameHeight, readbackUser);
    if (record) PutGifFrame(pixels);
    if (screenshotDue) {
        screenshotDue = false;
        TakeScreenshot(pixels, frameWidth, frameHeight);
    }
}

void HandleCaptureKey(bool controlDown)
{
    if (frameWidth == 0 || frameHeight == 0) return;
    if (!controlDown) {
        screenshotDue = true;
    } else if (IsGifRecording()) {
        StopGifRecording();
    } else {
        StartGifRecording(frameWidth, frameHeight);
    }
}

} // namespace rl
