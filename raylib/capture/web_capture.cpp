// web_capture.cpp - what F12 and Ctrl+F12 make in a browser, where the program has no
// working directory to write into: the page downloads the files instead. It takes
// the place of screenshot.cpp and gif_recorder.cpp in the browser build.
//
// F12 encodes the frame as a PNG here and hands it to the page as
// screenshotNNN.png. Ctrl+F12 starts and stops a recording of the canvas with its
// sound through the browser's own MediaRecorder (platform/web.js), which the page
// downloads as screenrecNNN.webm; the frames never pass through the program, so the
// recorder's frame calls take nothing.
#include <cstdio>
#include <vector>

#include <stb_image_write.h>

#include "capture/capture.h"
#include "raylib_tools.h"

extern "C" {
void rl_web_download(const char *name, const unsigned char *data, int size, const char *type);
int rl_web_record_start(const char *name);
void rl_web_record_stop(void);
}

namespace {

struct WebCapture {
    int screenshotNumber = 0;
    int recordingNumber = 0;
    bool recording = false;
} webCapture;

void AppendBytes(void *context, void *data, int size)
{
    auto *bytes = static_cast<std::vector<unsigned char> *>(context);
    const auto *from = static_cast<const unsigned char *>(data);
    bytes->insert(bytes->end(), from, from + size);
}

} // namespace

namespace rl {

bool TakeScreenshot(const unsigned char *rgba, int width, int height)
{
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba, width * 4)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to save screenshot: PNG encoding failed");
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "screenshot%03d.png", webCapture.screenshotNumber++);
    rl_web_download(name, png.data(), int(png.size()), "image/png");
    TraceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", name);
    return true;
}

bool StartGifRecording(int, int)
{
    char name[32];
    std::snprintf(name, sizeof name, "screenrec%03d.webm", webCapture.recordingNumber);
    if (!rl_web_record_start(name)) {
        TraceLog(LOG_WARNING, "SYSTEM: Failed to start recording: the browser cannot record");
        return false;
    }
    webCapture.recordingNumber++;
    webCapture.recording = true;
    TraceLog(LOG_INFO, "SYSTEM: [%s] Recording of the canvas started", name);
    return true;
}

void StopGifRecording()
{
    if (!webCapture.recording) return;
    webCapture.recording = false;
    rl_web_record_stop(); // the page saves the file once the recorder has finished it
}

bool IsGifRecording()
{
    return webCapture.recording;
}

bool GifFrameWanted(double)
{
    return false;
}

void PutGifFrame(const unsigned char *) {}

void FinishGifRecorder() {} // the browser finishes the file

void ReleaseGifRecorder()
{
    StopGifRecording();
}

} // namespace rl
