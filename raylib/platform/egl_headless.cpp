// egl_headless.cpp - a headless OpenGL 3.3 core context with no X server: Mesa's
// surfaceless EGL platform.
//
// It has no surface at all, so the renderer draws every frame into its off-screen
// frame (gfx/frame_target.h). Nothing is ever presented: the frame is read back from
// there, and nothing can ask it to close.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/platform.h"

#include "raylib.h"

namespace rl {
namespace {

struct Headless {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
} egl;

const char *EglErrorText(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS:
        return "success";
    case EGL_NOT_INITIALIZED:
        return "not initialized";
    case EGL_BAD_ALLOC:
        return "out of memory";
    case EGL_BAD_ATTRIBUTE:
        return "bad attribute";
    case EGL_BAD_CONFIG:
        return "bad config";
    case EGL_BAD_CONTEXT:
        return "bad context";
    case EGL_BAD_DISPLAY:
        return "bad display";
    case EGL_BAD_MATCH:
        return "bad match";
    case EGL_BAD_PARAMETER:
        return "bad parameter";
    default:
        return "unknown error";
    }
}

void CloseHeadlessContext()
{
    if (egl.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(egl.display, egl.context);
    }
    if (egl.display != EGL_NO_DISPLAY) eglTerminate(egl.display);
    egl = Headless{};
}

// Logs why the headless context failed and releases what was made so far.
bool Fail(const char *what)
{
    TraceLog(LOG_WARNING, "EGL: %s failed: %s", what, EglErrorText(eglGetError()));
    CloseHeadlessContext();
    return false;
}

bool HasExtension(const char *list, const char *name)
{
    return list && epoxy_extension_in_string(list, name);
}

bool OpenHeadlessContext()
{
    const char *clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        TraceLog(LOG_WARNING, "EGL: The surfaceless platform is not available");
        return false;
    }
    egl.display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl.display == EGL_NO_DISPLAY) return Fail("eglGetPlatformDisplayEXT");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(egl.display, &major, &minor)) {
        egl.display = EGL_NO_DISPLAY; // nothing to terminate
        return Fail("eglInitialize");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail("eglBindAPI");

    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(egl.display, configAttributes, &config, 1, &configCount) ||
        configCount < 1)
        return Fail("eglChooseConfig");

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
                                        EGL_TRUE,
                                        EGL_NONE};
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl.context == EGL_NO_CONTEXT) return Fail("eglCreateContext");
    // Surfaceless: the context is current without any drawable.
    if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context))
        return Fail("eglMakeCurrent");

    TraceLog(LOG_INFO, "EGL: Surfaceless context, EGL %i.%i, %s", int(major), int(minor),
             eglQueryString(egl.display, EGL_VENDOR));
    return true;
}

class EglPlatform final : public Platform {
  public:
    bool Open(int width, int height, const char *, bool, Surface *surface) override
    {
        if (!OpenHeadlessContext()) return false;
        TraceLog(LOG_INFO, "    > Render size:  %i x %i", width, height);
        *surface = Surface{}; // none: the frame stays off-screen
        return true;
    }
    void Close() override { CloseHeadlessContext(); }
    void Present() override { glFlush(); } // nothing to show: hand the frame to the driver
    void PollEvents() override {}
    bool WaitWhileMinimised() override { return false; }
    bool CloseRequested() override { return false; }
    bool TakeF12(bool *withControl) override
    {
        *withControl = false;
        return false;
    }
};

} // namespace

Platform &EglHeadless()
{
    static EglPlatform platform;
    return platform;
}

} // namespace rl
