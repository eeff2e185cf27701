// glfw_desktop.cpp - the desktop window: GLFW owns the window, its OpenGL 3.3 core
// context and its events. The window is made hidden, centred on the primary monitor
// and then shown, so it never flashes at the screen's corner. On Wayland, where a
// client cannot place its window, the compositor places it.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/common.h"
#include "end_request/end_request.h"
#include "platform/glfw_keys.h"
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

// On Windows the GL loader (gfx/gl_windows.h) takes the current context's entry points;
// elsewhere libepoxy finds them by itself.
void LoadGlEntryPoints()
{
#if defined(_WIN32)
    if (!gladLoadGL(glfwGetProcAddress))
        ExitWithError("GL: Failed to load the OpenGL 3.3 core entry points");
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

class GlfwPlatform final : public Platform {
  public:
    bool Open(int width, int height, const char *title, bool hidden, Surface *surface) override
    {
        glfwSetErrorCallback(OnGlfwError);
        ChooseGlfwSession();
        if (!glfwInit())
            ExitWithError("GLFW: Failed to initialize GLFW: %s%s", GlfwErrorText(),
                          MissingSessionNote());
        TraceLog(LOG_INFO, "GLFW: Version %s, on %s", glfwGetVersionString(), GlfwWindowSystem());

        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
        glfwWindowHint(GLFW_SAMPLES, 0);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

        window = glfwCreateWindow(width, height, title, nullptr, nullptr);
        if (!window) {
            const char *why = GlfwErrorText();
            glfwTerminate();
            ExitWithError("GLFW: Failed to create the window with an OpenGL 3.3 core context: %s",
                          why);
        }

        GLFWmonitor *monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode *mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) {
            int x = 0, y = 0;
            glfwGetMonitorPos(monitor, &x, &y);
            if (GlfwCanPlaceWindows())
                glfwSetWindowPos(window, x + (mode->width - width) / 2,
                                 y + (mode->height - height) / 2);
            TraceLog(LOG_INFO, "DISPLAY: Device initialized successfully");
            TraceLog(LOG_INFO, "    > Display size: %i x %i", mode->width, mode->height);
        }
        TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
        if (!hidden) glfwShowWindow(window);

        glfwMakeContextCurrent(window);
        LoadGlEntryPoints();
        glfwSwapInterval(0);
        keys.Attach(window);
        WatchTheSession(window);
        *surface = Surface{0, width, height};
        return true;
    }

    void Close() override
    {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }

    void Present() override { glfwSwapBuffers(window); }

    void PollEvents() override { glfwPollEvents(); }

    bool Minimised() override { return glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0; }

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
