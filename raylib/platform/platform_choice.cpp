// platform_choice.cpp - which platform opens the window, for this build and the mode
// InitWindow asks for:
// - in a browser: the page's canvas;
// - on Windows: the GLFW window, never shown when headless (Windows has no surfaceless
//   context; a hidden window's own framebuffer is read back just the same);
// - on Linux: the GLFW window; headless, an EGL context that needs no X server at all,
//   and where EGL is unavailable a GLFW window that is never shown.
#include "platform/platform.h"

namespace rl {

Platform &OpenPlatform(int width, int height, const char *title, bool headless, Surface *surface)
{
#if defined(__EMSCRIPTEN__)
    Platform &platform = WebCanvas();
#elif defined(_WIN32)
    Platform &platform = GlfwDesktop();
#else
    if (headless && EglHeadless().Open(width, height, title, true, surface)) return EglHeadless();
    if (headless) TraceLog(LOG_INFO, "DISPLAY: Falling back to a hidden window");
    Platform &platform = GlfwDesktop();
#endif
    platform.Open(width, height, title, headless, surface);
    return platform;
}

} // namespace rl
