// egl_headless.cpp - a headless context with no X server: Mesa's surfaceless EGL
// platform. The context is the first of the ladder's (context_ladder.h) that EGL can
// make; where it can make none, the headless run falls back to a hidden window
// (platform_choice.cpp).
//
// It has no surface at all, so the renderer draws every frame into its off-screen
// frame (gfx/frame_target.h). Nothing is ever presented: the frame is read back from
// there, and nothing can ask it to close.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

#include "gfx/gl_context.h"
#include "platform/context_ladder.h"
#include "platform/platform.h"

#include "raylib.h"

namespace rl {
namespace {

struct Headless {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0; // EGL's version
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
    LeaveContext();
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

// The surfaceless display, initialised; false (logged) where there is none.
bool OpenDisplay()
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
    if (!eglInitialize(egl.display, &egl.major, &egl.minor)) {
        egl.display = EGL_NO_DISPLAY; // nothing to terminate
        return Fail("eglInitialize");
    }
    return true;
}

std::string Refusal(const char *what)
{
    return std::string(what) + " failed: " + EglErrorText(eglGetError());
}

// A rung's context on the display, current without any drawable; false with *why.
bool MakeHeadlessContext(GlDialect dialect, std::string *why)
{
    const GlDialectInfo &info = DescribeGlDialect(dialect);
    if (!eglBindAPI(info.es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        *why = Refusal("eglBindAPI");
        return false;
    }
    const EGLint renderable = !info.es          ? EGL_OPENGL_BIT
                              : info.major >= 3 ? EGL_OPENGL_ES3_BIT
                                                : EGL_OPENGL_ES2_BIT;
    const EGLint configAttributes[] = {
        EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE,        8,          EGL_GREEN_SIZE,   8,
        EGL_BLUE_SIZE,       8,          EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(egl.display, configAttributes, &config, 1, &configCount) ||
        configCount < 1) {
        *why = Refusal("eglChooseConfig");
        return false;
    }
    // The version; a core profile for 3.3 (2.1 and ES contexts have none to ask for).
    EGLint contextAttributes[9] = {EGL_CONTEXT_MAJOR_VERSION, info.major, EGL_CONTEXT_MINOR_VERSION,
                                   info.minor};
    int count = 4;
    if (dialect == GlDialect::Gl33Core) {
        contextAttributes[count++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        contextAttributes[count++] = EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT;
        contextAttributes[count++] = EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE;
        contextAttributes[count++] = EGL_TRUE;
    }
    contextAttributes[count] = EGL_NONE;
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl.context == EGL_NO_CONTEXT) {
        *why = Refusal("eglCreateContext");
        return false;
    }
    if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context)) {
        *why = Refusal("eglMakeCurrent");
        eglDestroyContext(egl.display, egl.context);
        egl.context = EGL_NO_CONTEXT;
        return false;
    }
    return true;
}

void DropHeadlessContext()
{
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
    egl.context = EGL_NO_CONTEXT;
}

class EglPlatform final : public Platform, ContextMaker {
  public:
    bool Open(int width, int height, const char *, bool, Surface *surface) override
    {
        if (!OpenDisplay()) return false;
        std::string failure;
        if (!ClimbContextLadder(*this, AllRungs(), &failure)) {
            TraceLog(LOG_WARNING, "EGL: %s", failure.c_str());
            CloseHeadlessContext();
            return false;
        }
        TraceLog(LOG_INFO, "EGL: Surfaceless context, EGL %i.%i, %s", int(egl.major),
                 int(egl.minor), eglQueryString(egl.display, EGL_VENDOR));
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

  private:
    bool MakeContext(GlDialect dialect, std::string *why) override
    {
        return MakeHeadlessContext(dialect, why);
    }
    void DropContext() override { DropHeadlessContext(); }
};

} // namespace

Platform &EglHeadless()
{
    static EglPlatform platform;
    return platform;
}

} // namespace rl
