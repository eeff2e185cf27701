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
//
// The show's clock is this frame clock: frame n is at n target periods (1/60 s), as on
// the virtual clock, whatever the wall clock says. The sounds are timed by it: when
// the frames stop (a minimised window, a hidden page) the sounds pause, and the frame
// that starts the frames again plays them on where the frame count puts them.
//
// An end asked for from outside (a signal; on Windows the console or the session,
// end_request.h) closes the window as its close button does; the process then ends as
// that request would have ended it.
#include "audio/audio.h"
#include "capture/capture.h"
#include "common/common.h"
#include "frame_pacing/frame_limiter.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "raylib_tools.h"
#include "text/text.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// From core_web.js: hands a finished frame to the page's Module.rlOnFrame, and tells
// core when the page is hidden.
extern "C" {
void rl_web_deliver_frame(const unsigned char *rgba, int width, int height, int frame);
void rl_web_watch_visibility(void);
}
#else
#include "end_request/end_request.h"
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
    double showClock = 0;      // the show's clock: one target period per frame
    bool soundsPaused = false; // the frames stopped; the next one plays the sounds on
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

// The frames stop here: the sounds pause with them.
void PauseWithTheFrames()
{
    if (core.soundsPaused) return;
    core.soundsPaused = true;
    rl::PauseSounds();
}

// An end asked for from outside, said once in the log.
bool EndAsked()
{
#if defined(__EMSCRIPTEN__)
    return false;
#else
    if (!rl::EndRequested()) return false;
    rl::SayEndRequest();
    return true;
#endif
}

} // namespace

void SetHeadlessWindow(bool enabled)
{
    core.headless = enabled;
}

void InitWindow(int width, int height, const char *title)
{
    TraceLog(LOG_INFO, "Initializing raylib %s", RAYLIB_VERSION);
#if !defined(__EMSCRIPTEN__)
    rl::WatchEndRequests();
#endif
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
        rl::ExitWithError("GL: The renderer could not start on the %s context (%s)",
                          rl::ContextName(), rl::RendererVersion());
    rl::StartCapture();

    rl::UseFineTimerSlack();
    core.platformPaces = core.platform->PaceFrames(core.limiter.Target());
    core.limiter.Restart();
#if defined(__EMSCRIPTEN__)
    rl_web_watch_visibility();
#endif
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
    // While minimised no frame runs (nor sound); the next one gets a full period.
    if (!EndAsked() && core.platform->Minimised()) PauseWithTheFrames();
    if (core.platform->WaitWhileMinimised()) core.limiter.Restart();
    return EndAsked() || core.platform->CloseRequested();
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
    if (core.soundsPaused) {
        core.soundsPaused = false;
        rl::ResumeSounds();
    }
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
    const double target = core.limiter.Target();
    const double period = target > 0 ? target : 1.0 / 60.0;
    if (core.virtualClock) core.virtualTime += period;
    core.showClock += period;
    rl::SetSoundClock(core.showClock);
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

// The page is hidden: the browser runs no more frames until it is shown.
extern "C" EMSCRIPTEN_KEEPALIVE void rl_web_frames_stop(void)
{
    if (core.platform) PauseWithTheFrames();
}
#endif
