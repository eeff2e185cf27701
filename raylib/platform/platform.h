// platform.h - where the window, its GL context and its events come from: the GLFW
// desktop window, the EGL headless context that renders with no display at all, or
// a web page's canvas. OpenPlatform picks one; core.cpp is the only caller.
#ifndef RAYLIB_PLATFORM_PLATFORM_H
#define RAYLIB_PLATFORM_PLATFORM_H

#include "raylib.h"

namespace rl {

// What a platform shows frames on: the window's own framebuffer, its size in device
// pixels (the window's size times the screen's scale), or 0 × 0 where there is none
// (a headless context). The renderer draws the frame into it, magnified where it is
// larger (gfx/frame_target.h).
struct Surface {
    int width = 0;
    int height = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;
    // Opens the window (hidden when asked), width × height in the desktop's own units,
    // with a current context, the first of the ladder's that it can make
    // (context_ladder.h), and logs it. true with *surface filled; false (logged) with
    // nothing left open, for a platform that may fall back to another. A failure that
    // leaves no way on ends the process.
    virtual bool Open(int width, int height, const char *title, bool hidden, Surface *surface) = 0;
    virtual void Close() = 0;
    // Shows the finished frame, or hands its work to the driver where nothing is shown.
    virtual void Present() = 0;
    // Handles the window's and the keyboard's events.
    virtual void PollEvents() = 0;
    // true while the window is minimised: no frame is shown then.
    virtual bool Minimised() { return false; }
    // true, with *surface, when the surface's size has changed since Open or the last
    // call that said so (a content-scale or framebuffer-size event, a page's canvas
    // refitted). Core asks before each frame is drawn.
    virtual bool SurfaceChanged(Surface * /*surface*/) { return false; }
    // While the window is minimised, waits until it is restored or asked to close, or
    // the program is asked to end from outside (end_request.h); true if it waited.
    virtual bool WaitWhileMinimised() = 0;
    // true once the close button or Escape was used.
    virtual bool CloseRequested() = 0;
    // true when F12 was pressed since the last call; *withControl tells if Ctrl was held.
    virtual bool TakeF12(bool *withControl) = 0;
    // true, with *seed, where the host asks for a fixed random seed (a web page's
    // ?seed=N); core seeds with it in place of the clock.
    virtual bool FixedSeed(unsigned int * /*seed*/) { return false; }
    // Where the host calls the frame loop at its own pace (a browser's animation
    // frames), the platform runs a frame only every `period` seconds (0: on every
    // call) and returns true; EndDrawing then never waits. Elsewhere false: the
    // frame limiter waits.
    virtual bool PaceFrames(double /*period*/) { return false; }
    // Where the host runs the loop (PaceFrames is true): stops it, and once the
    // current pass has returned, ends the program with status 0, so that its at-exit
    // release runs outside the frame. Core calls it when the close was asked for.
    virtual void EndHostedLoop() {}
};

// Opens the platform of this build for the mode asked for (platform_choice.cpp),
// falling back where one is unavailable; a failure that leaves no way on ends the
// process. Returns the open platform, with *surface filled.
Platform &OpenPlatform(int width, int height, const char *title, bool headless, Surface *surface);

#if defined(__EMSCRIPTEN__)
Platform &WebCanvas();
#else
Platform &GlfwDesktop();
Platform &EglHeadless();
#endif

} // namespace rl

#endif
