// web.cpp - the window in a web browser: emscripten's GLFW 3 on a WebGL 2 canvas (the
// ladder's OpenGL ES 3.0 rung, context_ladder.h), whose keys arrive from the page's
// events between frames.
//
// The loop. A browser cannot be blocked, so the intro's main() hands its loop pass to
// emscripten_set_main_loop, which calls it from requestAnimationFrame. Before each
// call the tick goes through the frame gate (frame_gate.h): it runs a frame only when
// the next 1/60 s deadline has come, by the animation frame's own timestamp (the
// display's, steadier than the time the callback runs), or Module.rlClock where a test
// sets one. So the platform paces frames itself and EndDrawing never waits; the
// browser shows the canvas when the pass returns.
//
// Closing. Escape asks the window to close, as on the desktop, and CloseRequested says
// so. Core then ends the hosted loop: the loop stops, and once the pass has returned
// the program exits with status 0, so the intro's at-exit release runs ("Window closed
// successfully") outside any frame, and the page's Module.onExit learns of it.
//
// Crisp at any size. Where the browser would smooth the canvas (WebKit ignores
// image-rendering on a WebGL canvas), web.js keeps its drawing buffer at the size the
// canvas is shown at in device pixels, and the renderer magnifies each frame into it
// (gfx/frame_target.h), so each pixel of the frame becomes a block of whole device
// pixels; elsewhere the buffer is the frame's size, the renderer draws straight into
// it, and the browser's pixelated scaling, far cheaper on a software renderer, does
// the rest. The buffer is fitted before each frame is drawn, since resizing it clears
// it.
//
// The page and its tests reach the platform through the exported rl_web_* functions
// and the Module.rl* fields that web.js reads.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>

#include "common/common.h"
#include "frame_pacing/frame_gate.h"
#include "platform/context_ladder.h"
#include "platform/glfw_keys.h"
#include "platform/platform.h"

// From web.js.
extern "C" {
double rl_web_seed(void);
void rl_web_install_gate(void);
int rl_web_fit_drawing_buffer(int frameWidth, int frameHeight);
void rl_web_shown(int frame);
}

namespace rl {
namespace {

struct WebState {
    FrameGate gate;
    int framesShown = 0;       // frames presented
    int width = 0, height = 0; // the frame's size
    Surface surface;           // the canvas's drawing buffer, as last fitted
} web;

void OnGlfwError(int code, const char *description)
{
    TraceLog(LOG_WARNING, "GLFW: Error: %d Description: %s", code, description);
}

void ExitAfterPass(void *)
{
    emscripten_force_exit(0);
}

// The ladder's rungs that a browser has: WebGL 2 is OpenGL ES 3.0.
const GlDialect kWebRungs[] = {GlDialect::Es30};

class WebPlatform final : public Platform, ContextMaker {
  public:
    bool Open(int width, int height, const char *title, bool, Surface *surface) override
    {
        glfwSetErrorCallback(OnGlfwError);
        if (!glfwInit()) ExitWithError("GLFW: Failed to initialize GLFW");
        TraceLog(LOG_INFO, "GLFW: Version %s", glfwGetVersionString());
        request = Request{width, height, title};
        std::string failure;
        if (!ClimbContextLadder(*this, kWebRungs, &failure))
            ExitWithError("GL: %s", failure.c_str());
        TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
        keys.Attach(window);

        web.framesShown = 0;
        web.width = width;
        web.height = height;
        web.surface = Surface{width, height}; // the page's canvas until the first fit
        rl_web_install_gate();
        *surface = web.surface;
        return true;
    }

    void Close() override
    {
        LeaveContext();
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }

    // The browser shows the canvas once the pass returns; the page hears of the frame.
    void Present() override
    {
        web.framesShown++;
        rl_web_shown(web.framesShown);
    }

    // Keys and the close come from the page's events between frames.
    void PollEvents() override {}

    bool SurfaceChanged(Surface *surface) override
    {
        const int size = rl_web_fit_drawing_buffer(web.width, web.height);
        const Surface fitted{size >> 16, size & 0xffff};
        if (fitted.width == web.surface.width && fitted.height == web.surface.height) return false;
        web.surface = *surface = fitted;
        return true;
    }

    void EndHostedLoop() override
    {
        emscripten_cancel_main_loop();
        emscripten_async_call(ExitAfterPass, nullptr, 0);
    }

    bool WaitWhileMinimised() override { return false; } // a hidden tab gets no ticks

    bool CloseRequested() override { return !window || glfwWindowShouldClose(window); }

    bool TakeF12(bool *withControl) override { return keys.TakeF12(withControl); }

    // ?seed=N on the page: the same seed as intro-capture --seed N.
    bool FixedSeed(unsigned int *seed) override
    {
        const double fixed = rl_web_seed();
        if (fixed < 0) return false;
        *seed = static_cast<unsigned int>(fixed);
        return true;
    }

    bool PaceFrames(double period) override
    {
        web.gate.Reset(period);
        return true;
    }

  private:
    bool MakeContext(GlDialect dialect, std::string *why) override
    {
        const GlDialectInfo &info = DescribeGlDialect(dialect);
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, info.major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, info.minor);
        glfwWindowHint(GLFW_SAMPLES, 0);    // no multisampling: the same edges as the desktop
        glfwWindowHint(GLFW_ALPHA_BITS, 0); // an opaque canvas: the page never shows through
        glfwWindowHint(GLFW_DEPTH_BITS, 0); // the canvas only shows the frame: no depth
        window = glfwCreateWindow(request.width, request.height, request.title, nullptr, nullptr);
        if (!window) {
            *why = std::string("the browser offers no WebGL ") + (info.major >= 3 ? "2" : "1");
            return false;
        }
        glfwMakeContextCurrent(window);
        return true;
    }

    void DropContext() override
    {
        glfwDestroyWindow(window);
        window = nullptr;
    }

    struct Request {
        int width = 0, height = 0;
        const char *title = "";
    } request;
    GLFWwindow *window = nullptr;
    GlfwKeys keys;
};

} // namespace

Platform &WebCanvas()
{
    static WebPlatform platform;
    return platform;
}

} // namespace rl

// ---- Exports for web.js ---------------------------------------------------------------
extern "C" {

// The frame gate, asked before each loop pass with the tick's time in milliseconds.
EMSCRIPTEN_KEEPALIVE int rl_web_frame_due(double nowMs)
{
    return rl::web.gate.Due(nowMs / 1000.0) ? 1 : 0;
}

// Ticks on which the gate started a new timeline (a tab that came back, a stall).
EMSCRIPTEN_KEEPALIVE double rl_web_gate_restarts(void)
{
    return double(rl::web.gate.Restarts());
}

} // extern "C"
