// core.cpp - the window and the frame: the top of the layer, which ties the platform
// (window, context, events), the renderer, text and capture together. Calls go down
// from here only; nothing below calls back.
//
// A frame: BeginDrawing tells the renderer of a change to the window's framebuffer
// (the platform's surface) and starts the renderer's frame, and the texture and
// shader modes tell the renderer where the drawing calls go and with which program;
// EndDrawing draws what they recorded and puts it onto the surface, hands the frame to
// capture (readback hook, F12, Ctrl+F12), presents it, handles the events, and waits
// out the rest of the frame time (the frame pacing unit's frame_limiter.h), unless the
// virtual clock is on or the platform paces frames itself (a browser).
#include "capture/capture.h"
#include "common/common.h"
#include "frame_pacing/frame_limiter.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "raylib_tools.h"
#include "text/text.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// From platform/web.js: hands a finished frame to the page's Module.rlOnFrame.
extern "C" void rl_web_deliver_frame(const unsigned char *rgba, int width, int height, int frame);
#endif

namespace {

struct Core {
    rl::Platform *platform = nullptr; // the open one, or null
    bool headless = false;            // SetHeadlessWindow: no visible window
    bool virtualClock = false;
    double virtualTime = 0; // the clock when the virtual clock is on
    double startTime = 0;
    bool platformPaces = false; // the platform runs frames at the target rate itself
    rl::FrameLimiter limiter{rl::MonotonicClock()};
} core;

double Now()
{
    return rl::MonotonicClock().Now();
}

// The current frame's timestamp, in seconds since InitWindow.
double FrameTime()
{
    return core.virtualClock ? core.virtualTime : Now() - core.startTime;
}

} // namespace

void SetHeadlessWindow(bool enabled)
{
    core.headless = enabled;
}

void InitWindow(int width, int height, const char *title)
{
    TraceLog(LOG_INFO, "Initializing raylib %s", RAYLIB_VERSION);
    core.startTime = Now();
    rl::SetLogTitle(title);

    rl::Surface surface;
    core.platform = &rl::OpenPlatform(width, height, title, core.headless, &surface);
    // Nothing before this draws a random number.
    unsigned int seed = 0;
    if (core.platform->FixedSeed(&seed))
        rl::SeedRandom(seed);
    else
        rl::SeedRandomFromClock();

    rl::LogRendererInfo();
    if (!rl::StartRenderer(width, height, surface.width, surface.height))
        rl::ExitWithError("GL: The context does not support %s (got %s)", rl::RequiredContext(),
                          rl::RendererVersion());
    rl::StartCapture();

    rl::UseFineTimerSlack();
    core.platformPaces = core.platform->PaceFrames(core.limiter.Target());
    core.limiter.Restart();
}

void CloseWindow(void)
{
    if (core.platform) {
        rl::StopCapture();
        rl::UnloadDefaultFont();
        rl::StopRenderer();
        core.platform->Close();
        core.platform = nullptr;
        core.platformPaces = false;
    }
    TraceLog(LOG_INFO, "Window closed successfully");
}

bool WindowShouldClose(void)
{
    if (!core.platform) return true;
    // While minimised no frame runs; the next one gets a full period.
    if (core.platform->WaitWhileMinimised()) core.limiter.Restart();
    return core.platform->CloseRequested();
}

void SetTargetFPS(int fps)
{
    core.limiter.SetTarget(fps > 0 ? 1.0 / fps : 0);
    if (core.platform) core.platformPaces = core.platform->PaceFrames(core.limiter.Target());
    TraceLog(LOG_INFO, "TIMER: Target time per frame: %.3f milliseconds",
             core.limiter.Target() * 1000.0);
}

void SetVirtualClock(bool enabled)
{
    core.virtualClock = enabled;
}

double GetTime(void)
{
    return FrameTime();
}

void SetDrawingSkipped(bool skipped)
{
    rl::SkipDrawing(skipped);
}

void BeginDrawing(void)
{
    rl::Surface surface;
    if (core.platform && core.platform->SurfaceChanged(&surface))
        rl::ResizeSurface(surface.width, surface.height);
    rl::BeginFrame();
}

void BeginTextureMode(RenderTexture2D target)
{
    rl::SetTextureMode(&target);
}

void EndTextureMode(void)
{
    rl::SetTextureMode(nullptr);
}

void BeginShaderMode(Shader shader)
{
    rl::SetShaderMode(shader.id);
}

void EndShaderMode(void)
{
    rl::SetShaderMode(0);
}

void EndDrawing(void)
{
    // With drawing skipped, the frame is only counted: nothing to capture or show.
    if (rl::EndFrame()) {
        rl::CaptureFrame(FrameTime());
        if (core.platform) {
            core.platform->Present();
            core.platform->PollEvents();
            bool withControl = false;
            if (core.platform->TakeF12(&withControl)) rl::HandleCaptureKey(withControl);
            // A hosted loop has no WindowShouldClose after it: the close ends it here.
            if (core.platformPaces && core.platform->CloseRequested())
                core.platform->EndHostedLoop();
        }
    }

    core.limiter.EndFrame(!core.virtualClock && !core.platformPaces);
    if (core.virtualClock) {
        const double target = core.limiter.Target();
        core.virtualTime += target > 0 ? target : 1.0 / 60.0;
    }
}

void SetRandomSeed(unsigned int seed)
{
    rl::SeedRandom(seed);
}

int GetRandomValue(int min, int max)
{
    return rl::RandomValueBetween(min, max);
}

FramePacingStats GetFramePacingStats(void)
{
    return core.limiter.Stats();
}

#if defined(__EMSCRIPTEN__)
// ---- The page's read-back -------------------------------------------------------------
// Tests of the page compare its frames with the desktop's: rl_web_set_readback(1)
// hands each finished frame, with its index from 0, to Module.rlOnFrame.
namespace {

void DeliverFrame(const unsigned char *rgba, int width, int height, void *)
{
    rl_web_deliver_frame(rgba, width, height, int(core.limiter.Stats().frames));
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rl_web_set_readback(int on)
{
    SetFrameReadback(on ? DeliverFrame : nullptr, nullptr);
}
#endif
