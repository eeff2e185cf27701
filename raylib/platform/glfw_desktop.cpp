// glfw_desktop.cpp - the desktop window: GLFW owns the window, its context and its
// events. The context is the first of the ladder's (context_ladder.h) that GLFW can
// make, one window for each rung tried. The window is made hidden, centred on the
// primary monitor and then shown, so it never flashes at the screen's corner. On
// Wayland, where a client cannot place its window, the compositor places it. On a
// scaled screen it is as large as the desktop makes it (glfw_scale.h).
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/common.h"
#include "end_request/end_request.h"
#include "platform/context_ladder.h"
#include "platform/glfw_keys.h"
#include "platform/glfw_scale.h"
#include "platform/glfw_session.h"
#include "platform/platform.h"
#if defined(_WIN32)
#include <cstdlib>

#include "gfx/gl.h" // glad's loader, which takes the context's entry points
#include "platform/windows_session.h"
#endif

namespace rl {
namespace {

constexpr double kEndRequestPollSeconds = 0.1;

void OnGlfwError(int code, const char *description)
{
    TraceLog(LOG_WARNING, "GLFW: Error: %d Description: %s", code, description);
}

const char *GlfwErrorText()
{
    const char *description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown reason";
}

// On Windows the GL loader (gfx/gl_windows.h) takes the current context's entry points,
// desktop or ES; elsewhere libepoxy finds them by itself.
bool LoadGlEntryPoints(const GlDialectInfo &dialect)
{
#if defined(_WIN32)
    return (dialect.es ? gladLoadGLES2(glfwGetProcAddress) : gladLoadGL(glfwGetProcAddress)) != 0;
#else
    (void)dialect;
    return true;
#endif
}

#if defined(_WIN32)
// Log-off or shutdown (WM_ENDSESSION, windows_session.h): the show ends before the
// window answers, as its close does: the program's release at exit runs from
// std::exit, and the process then ends with the request's status (end_request.h).
[[noreturn]] void EndWithTheSession()
{
    SayEndRequest();
    std::exit(0);
}
#endif

// On Windows, the session's end; elsewhere it comes as a signal (end_request.h).
void WatchTheSession(GLFWwindow *window)
{
#if defined(_WIN32)
    WatchSessionEnd(window, EndWithTheSession);
#else
    (void)window;
#endif
}

// Whether the window is minimised, as GLFW's events last said. Asking GLFW instead
// costs a round trip to the X server (it reads WM_STATE), and core asks every frame.
bool windowIconified = false;

void OnIconify(GLFWwindow *, int iconified)
{
    windowIconified = iconified == GLFW_TRUE;
}

// The context hints of a rung: its API, version and, for 3.3, the core profile.
void HintContext(const GlDialectInfo &dialect)
{
    glfwWindowHint(GLFW_CLIENT_API, dialect.es ? GLFW_OPENGL_ES_API : GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, dialect.major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, dialect.minor);
    const bool core = dialect.dialect == GlDialect::Gl33Core;
    glfwWindowHint(GLFW_OPENGL_PROFILE, core ? GLFW_OPENGL_CORE_PROFILE : GLFW_OPENGL_ANY_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, core ? GLFW_TRUE : GLFW_FALSE);
}

class GlfwPlatform final : public Platform, ContextMaker {
  public:
    bool Open(int width, int height, const char *title, bool hidden, Surface *surface) override
    {
        glfwSetErrorCallback(OnGlfwError);
        ChooseGlfwSession();
        if (!glfwInit())
            ExitWithError("GLFW: Failed to initialize GLFW: %s%s", GlfwErrorText(),
                          MissingSessionNote());
        TraceLog(LOG_INFO, "GLFW: Version %s, on %s", glfwGetVersionString(), GlfwWindowSystem());

        // Each rung's refusal is the climb's to tell, in one line: GLFW's own errors
        // are not logged meanwhile.
        request = Request{width, height, title, !hidden};
        glfwSetErrorCallback(nullptr);
        std::string failure;
        const bool made = ClimbContextLadder(*this, AllRungs(), &failure);
        glfwSetErrorCallback(OnGlfwError);
        if (!made) {
            glfwTerminate();
            ExitWithError("GL: %s", failure.c_str());
        }

        GLFWmonitor *monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode *mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) {
            int x = 0, y = 0, shownWidth = width, shownHeight = height;
            glfwGetMonitorPos(monitor, &x, &y);
            glfwGetWindowSize(window, &shownWidth, &shownHeight); // scaled to the monitor
            if (GlfwCanPlaceWindows())
                glfwSetWindowPos(window, x + (mode->width - shownWidth) / 2,
                                 y + (mode->height - shownHeight) / 2);
            TraceLog(LOG_INFO, "DISPLAY: Device initialized successfully");
            TraceLog(LOG_INFO, "    > Display size: %i x %i", mode->width, mode->height);
        }
        TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
        if (!hidden) glfwShowWindow(window);

        glfwSwapInterval(0);
        keys.Attach(window);
        WatchTheSession(window);
        windowIconified = glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0;
        glfwSetWindowIconifyCallback(window, OnIconify);
        *surface = FollowWindowScale(window, width, height, !hidden);
        return true;
    }

    void Close() override
    {
        LeaveContext();
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }

    void Present() override { glfwSwapBuffers(window); }

    void PollEvents() override { glfwPollEvents(); }

    bool Minimised() override { return windowIconified; }

    bool SurfaceChanged(Surface *surface) override { return TakeSurfaceChange(surface); }

    // A signal does not wake GLFW's wait (it waits on again when interrupted), so the
    // wait looks for an end request a few times a second.
    bool WaitWhileMinimised() override
    {
        bool waited = false;
        while (Minimised() && !glfwWindowShouldClose(window) && !EndRequested()) {
            glfwWaitEventsTimeout(kEndRequestPollSeconds);
            waited = true;
        }
        return waited;
    }

    bool CloseRequested() override { return glfwWindowShouldClose(window); }

    bool TakeF12(bool *withControl) override { return keys.TakeF12(withControl); }

  private:
    // One window for each rung, made hidden.
    bool MakeContext(GlDialect dialect, std::string *why) override
    {
        const GlDialectInfo &info = DescribeGlDialect(dialect);
        glfwDefaultWindowHints();
        HintContext(info);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
        glfwWindowHint(GLFW_SAMPLES, 0);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        HintWindowScale(request.shown);
        window = glfwCreateWindow(request.width, request.height, request.title, nullptr, nullptr);
        if (!window) {
            *why = GlfwErrorText();
            return false;
        }
        glfwMakeContextCurrent(window);
        if (!LoadGlEntryPoints(info)) {
            DropContext();
            *why = "the GL loader found no entry points";
            return false;
        }
        return true;
    }

    void DropContext() override
    {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
        window = nullptr;
    }

    struct Request {
        int width = 0, height = 0;
        const char *title = "";
        bool shown = false; // a window never shown stays unscaled (glfw_scale.h)
    } request;
    GLFWwindow *window = nullptr;
    GlfwKeys keys;
};

} // namespace

Platform &GlfwDesktop()
{
    static GlfwPlatform platform;
    return platform;
}

} // namespace rl
