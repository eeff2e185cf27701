// core.cpp - the window, its GL context, keyboard input and the frame clock.
//
// The platform half of the layer: GLFW owns the window, the context and the events;
// the renderer (batch.cpp) is told when a frame begins and ends.
//
// Frame pacing. EndDrawing waits for an absolute deadline that advances by exactly
// 1/fps per frame, so sleep errors never accumulate. It sleeps with
// clock_nanosleep(TIMER_ABSTIME) until a margin before the deadline and spins the
// rest. The margin follows the oversleep recently seen (a decaying maximum, capped
// at 0.6 ms), so the spin stays short on an idle machine: a late wake-up costs at
// most a fraction of a millisecond of accuracy, a long spin costs CPU every frame.
// A frame that is already late is not waited for, and the timeline restarts from now.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "internal.h"

namespace {

struct Pacing {
    double target = 0;           // seconds per frame; 0 = no limit
    double deadline = 0;         // when the current frame may end
    double margin = 0.0003;      // how long before the deadline the sleep ends
    double oversleep = 0.0002;   // decaying maximum of recent sleep overshoot
    double virtualTime = 0;      // the clock when the virtual clock is on
    FramePacingStats stats = {}; // cumulative figures for benchmarks
};

struct Core {
    GLFWwindow *window = nullptr;
    int width = 0;
    int height = 0;
    bool headless = false;    // SetHeadlessWindow: no visible window
    bool surfaceless = false; // headless through EGL: no GLFW window at all
    bool virtualClock = false;
    bool f12Pressed = false;
    bool f12WithControl = false;
    double startTime = 0;
    Pacing pacing;
} core;

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void SleepUntil(double when)
{
    timespec ts;
    ts.tv_sec = time_t(when);
    ts.tv_nsec = long((when - double(ts.tv_sec)) * 1e9);
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec++;
        ts.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        // Interrupted by a signal: sleep on to the same absolute time.
    }
}

void OnGlfwError(int code, const char *description)
{
    TraceLog(LOG_WARNING, "GLFW: Error: %d Description: %s", code, description);
}

void OnKey(GLFWwindow *window, int key, int, int action, int mods)
{
    if (action != GLFW_PRESS) return;
    if (key == GLFW_KEY_ESCAPE) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (key == GLFW_KEY_F12) {
        core.f12Pressed = true;
        core.f12WithControl = (mods & GLFW_MOD_CONTROL) != 0;
    }
}

const char *GlfwErrorText()
{
    const char *description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown reason";
}

void WaitForDeadline()
{
    Pacing &p = core.pacing;
    if (p.target <= 0) return;

    p.deadline += p.target;
    double now = Now();
    if (now >= p.deadline) {
        // Late: this frame is not waited for; the next one gets a full period.
        p.deadline = now;
        p.stats.lateFrames++;
        return;
    }

    double wakeAt = p.deadline - p.margin;
    if (wakeAt > now) {
        SleepUntil(wakeAt);
        double woke = Now();
        double over = woke - wakeAt;
        p.stats.sleepSeconds += woke - now;
        p.oversleep = std::max(over, p.oversleep * 0.9);
        p.margin = std::clamp(p.oversleep + 0.00005, 0.0001, 0.0006);
        now = woke;
    }

    double spinStart = now;
    while (now < p.deadline) now = Now();
    p.stats.spinSeconds += now - spinStart;
}

// The GLFW window and its context, made current; hidden when headless.
void OpenGlfwWindow(int width, int height, const char *title)
{
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) TraceLog(LOG_ERROR, "GLFW: Failed to initialize GLFW: %s", GlfwErrorText());
    TraceLog(LOG_INFO, "GLFW: Version %s", glfwGetVersionString());

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // Hidden until it is centred, so it never flashes at the screen's corner.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

    core.window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!core.window) {
        const char *why = GlfwErrorText();
        glfwTerminate();
        TraceLog(LOG_ERROR, "GLFW: Failed to create the window with an OpenGL 3.3 core context: %s",
                 why);
    }
    core.width = width;
    core.height = height;

    GLFWmonitor *monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode *mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode) {
        int x = 0, y = 0;
        glfwGetMonitorPos(monitor, &x, &y);
        glfwSetWindowPos(core.window, x + (mode->width - width) / 2,
                         y + (mode->height - height) / 2);
        TraceLog(LOG_INFO, "DISPLAY: Device initialized successfully");
        TraceLog(LOG_INFO, "    > Display size: %i x %i", mode->width, mode->height);
    }
    TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
    if (!core.headless) glfwShowWindow(core.window);

    glfwMakeContextCurrent(core.window);
    glfwSwapInterval(0);
    glfwSetKeyCallback(core.window, OnKey);
}

} // namespace

namespace rl {

int ScreenWidth()
{
    return core.width;
}
int ScreenHeight()
{
    return core.height;
}
double MonotonicSeconds()
{
    return Now();
}
bool IsWindowReady()
{
    return core.window != nullptr || core.surfaceless;
}

} // namespace rl

void SetHeadlessWindow(bool enabled)
{
    core.headless = enabled;
}

void InitWindow(int width, int height, const char *title)
{
    TraceLog(LOG_INFO, "Initializing raylib %s", RAYLIB_VERSION);
    core.startTime = Now();

    // Headless: an EGL context with no X server at all; where that is unavailable,
    // a GLFW window that is never shown.
    core.surfaceless = core.headless && rl::OpenHeadlessContext(width, height);
    if (core.surfaceless) {
        core.width = width;
        core.height = height;
        TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
    } else {
        if (core.headless) TraceLog(LOG_INFO, "DISPLAY: Falling back to a hidden window");
        OpenGlfwWindow(width, height, title);
    }

    TraceLog(LOG_INFO, "GL: OpenGL device information:");
    TraceLog(LOG_INFO, "    > Vendor:   %s", (const char *)glGetString(GL_VENDOR));
    TraceLog(LOG_INFO, "    > Renderer: %s", (const char *)glGetString(GL_RENDERER));
    TraceLog(LOG_INFO, "    > Version:  %s", (const char *)glGetString(GL_VERSION));
    TraceLog(LOG_INFO, "    > GLSL:     %s",
             (const char *)glGetString(GL_SHADING_LANGUAGE_VERSION));

    if (!rl::InitGraphics(width, height)) {
        TraceLog(LOG_ERROR, "GL: The context does not support OpenGL 3.3 core (got %s)",
                 (const char *)glGetString(GL_VERSION));
    }
    rl::InitCaptureKeys(width, height);

    // A 1 ns timer slack keeps the kernel from batching the frame limiter's wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    rl::SeedRandomFromClock();
    core.pacing.deadline = Now();
}

void CloseWindow(void)
{
    if (core.window || core.surfaceless) {
        rl::ShutdownCaptureKeys();
        rl::UnloadDefaultFont();
        rl::ShutdownGraphics();
        if (core.window) glfwDestroyWindow(core.window);
        if (core.surfaceless) rl::CloseHeadlessContext();
        core.window = nullptr;
        core.surfaceless = false;
    }
    glfwTerminate();
    TraceLog(LOG_INFO, "Window closed successfully");
}

bool WindowShouldClose(void)
{
    if (core.surfaceless) return false; // nothing can ask an off-screen frame to close
    if (!core.window) return true;
    // While minimised no frame runs: wait until the window is restored (or closed).
    while (glfwGetWindowAttrib(core.window, GLFW_ICONIFIED) &&
           !glfwWindowShouldClose(core.window)) {
        glfwWaitEvents();
        core.pacing.deadline = Now();
    }
    return glfwWindowShouldClose(core.window);
}

void SetTargetFPS(int fps)
{
    core.pacing.target = fps > 0 ? 1.0 / fps : 0;
    TraceLog(LOG_INFO, "TIMER: Target time per frame: %.3f milliseconds",
             core.pacing.target * 1000.0);
}

void SetVirtualClock(bool enabled)
{
    core.virtualClock = enabled;
}

double GetTime(void)
{
    if (core.virtualClock) return core.pacing.virtualTime;
    return Now() - core.startTime;
}

void BeginDrawing(void)
{
    rl::BeginFrameGraphics();
}

void EndDrawing(void)
{
    rl::FlushBatch();
    rl::CaptureFrame(core.virtualClock ? core.pacing.virtualTime : Now() - core.startTime);
    if (core.surfaceless) {
        glFlush(); // nothing to present: hand the frame's work to the driver
    } else {
        glfwSwapBuffers(core.window);
        glfwPollEvents();
    }
    if (core.f12Pressed) {
        rl::HandleCaptureKeys(true, core.f12WithControl);
        core.f12Pressed = false;
    }

    rl::CountFrame();
    core.pacing.stats.frames++;
    if (core.virtualClock) {
        core.pacing.virtualTime += core.pacing.target > 0 ? core.pacing.target : 1.0 / 60.0;
        return;
    }
    WaitForDeadline();
}

FramePacingStats GetFramePacingStats(void)
{
    return core.pacing.stats;
}
