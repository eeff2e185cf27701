// glfw_desktop.cpp - the desktop window: GLFW owns the window, its OpenGL 3.3 core
// context and its events. The window is made hidden, centred on the primary monitor
// and then shown, so it never flashes at the screen's corner. On Wayland, where a
// client cannot place its window, the compositor places it. On a scaled screen it
// is as large as the desktop makes it (glfw_scale.h).
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/common.h"
#include "platform/glfw_keys.h"
#include "platform/glfw_scale.h"
#include "platform/glfw_session.h"
#include "platform/platform.h"
#if defined(_WIN32)
#include "gfx/gl.h" // glad's loader, which takes the context's entry points
#endif

namespace rl {
namespace {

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
        HintWindowScale(!hidden);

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

        glfwMakeContextCurrent(window);
        LoadGlEntryPoints();
        glfwSwapInterval(0);
        keys.Attach(window);
        *surface = FollowWindowScale(window, width, height, !hidden);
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

    bool SurfaceChanged(Surface *surface) override { return TakeSurfaceChange(surface); }

    bool WaitWhileMinimised() override
    {
        bool waited = false;
        while (glfwGetWindowAttrib(window, GLFW_ICONIFIED) && !glfwWindowShouldClose(window)) {
            glfwWaitEvents();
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
