// glfw_session.cpp - see glfw_session.h.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "platform/glfw_session.h"

// GLFW 3.4 lets the program choose the platform (glfwInitHint(GLFW_PLATFORM)).
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4)
#define RL_GLFW_CHOOSES_PLATFORM 1
#else
#define RL_GLFW_CHOOSES_PLATFORM 0
#endif

#if RL_GLFW_CHOOSES_PLATFORM && !defined(_WIN32)
#include <wayland-client.h>
#define RL_GLFW_WAYLAND 1
#else
#define RL_GLFW_WAYLAND 0
#endif

namespace rl {
namespace {

#if RL_GLFW_WAYLAND
bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && value[0];
}

// The compositor's globals that GLFW cannot start without. With no wl_seat, GLFW
// 3.4.0's glfwInit asks a null seat for its version and dies of SIGSEGV; without the
// others it fails cleanly, but naming them all here gives one clear line.
struct Required {
    const char *interface;
    bool offered;
};

struct Globals {
    Required required[4] = {
        {"wl_compositor", false}, {"wl_shm", false}, {"xdg_wm_base", false}, {"wl_seat", false}};
};

void OnGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    for (Required &r : static_cast<Globals *>(data)->required)
        if (std::strcmp(r.interface, interface) == 0) r.offered = true;
}

void OnGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Reads the globals of the compositor GLFW would connect to (WAYLAND_DISPLAY, or
// wayland-0); false when none answers.
bool ReadCompositorGlobals(Globals *globals)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) return false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, globals);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered;
}
#endif

} // namespace

void ChooseGlfwSession()
{
#if RL_GLFW_WAYLAND
    if (IsSet("DISPLAY") && glfwPlatformSupported(GLFW_PLATFORM_X11)) {
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
        return;
    }
    if (!glfwPlatformSupported(GLFW_PLATFORM_WAYLAND)) return;
    Globals globals;
    if (!ReadCompositorGlobals(&globals)) return; // glfwInit fails, and says so
    char missing[96] = "";
    for (const Required &r : globals.required) {
        if (r.offered) continue;
        if (missing[0]) std::strncat(missing, ", ", sizeof missing - std::strlen(missing) - 1);
        std::strncat(missing, r.interface, sizeof missing - std::strlen(missing) - 1);
    }
    if (missing[0]) {
        const char *name = std::getenv("WAYLAND_DISPLAY");
        ExitWithError("WAYLAND: The compositor at %s offers no %s: GLFW cannot open a window there",
                      IsSet("WAYLAND_DISPLAY") ? name : "wayland-0", missing);
    }
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_WAYLAND);
#endif
}

const char *MissingSessionNote()
{
#if RL_GLFW_WAYLAND
    // With DISPLAY set, GLFW's X11 error names the display it could not open.
    if (IsSet("DISPLAY") || !glfwPlatformSupported(GLFW_PLATFORM_WAYLAND)) return "";
    if (!IsSet("WAYLAND_DISPLAY")) return " (DISPLAY and WAYLAND_DISPLAY are not set)";
    static char note[160];
    std::snprintf(note, sizeof note,
                  " (DISPLAY is not set, and no Wayland compositor answers at WAYLAND_DISPLAY=%s)",
                  std::getenv("WAYLAND_DISPLAY"));
    return note;
#else
    return ""; // GLFW 3.3's X11 error names DISPLAY itself
#endif
}

const char *GlfwWindowSystem()
{
#if RL_GLFW_CHOOSES_PLATFORM
    switch (glfwGetPlatform()) {
    case GLFW_PLATFORM_WIN32:
        return "Win32";
    case GLFW_PLATFORM_COCOA:
        return "Cocoa";
    case GLFW_PLATFORM_WAYLAND:
        return "Wayland";
    case GLFW_PLATFORM_X11:
        return "X11";
    default:
        return "none";
    }
#elif defined(_WIN32)
    return "Win32";
#else
    // GLFW 3.3 is built for one window system, which its version string names.
    return std::strstr(glfwGetVersionString(), "Wayland") ? "Wayland" : "X11";
#endif
}

bool GlfwCanPlaceWindows()
{
    return std::strcmp(GlfwWindowSystem(), "Wayland") != 0;
}

} // namespace rl
