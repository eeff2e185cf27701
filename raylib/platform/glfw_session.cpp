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

// On Linux GLFW may speak Wayland, whose compositor is asked for its globals first.
#if !defined(_WIN32)
#include <wayland-client.h>
#define RL_GLFW_WAYLAND 1
#else
#define RL_GLFW_WAYLAND 0
#endif

// Built with GLFW 3.3's header on Linux (Debian 12), the program may still run with
// GLFW 3.4's library (its package installed on Debian 13), which speaks Wayland too:
// 3.4's calls are then looked up at run time and its hint values are spelled out, as
// 3.3's header has neither.
#if RL_GLFW_WAYLAND && !RL_GLFW_CHOOSES_PLATFORM
#include <dlfcn.h>
#define RL_GLFW_MAY_CHOOSE 1
#define GLFW_PLATFORM 0x00050003
#define GLFW_PLATFORM_WAYLAND 0x00060003
#define GLFW_PLATFORM_X11 0x00060004
#else
#define RL_GLFW_MAY_CHOOSE 0
#endif

namespace rl {
namespace {

#if RL_GLFW_MAY_CHOOSE
template <typename F> F Glfw34Call(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
// null with GLFW 3.3's library
int (*const glfwGetPlatform)() = Glfw34Call<int (*)()>("glfwGetPlatform");
int (*const glfwPlatformSupported)(int) = Glfw34Call<int (*)(int)>("glfwPlatformSupported");
#endif

#if RL_GLFW_WAYLAND
// true where the library lets the program choose (GLFW 3.4 on Linux).
bool LibraryChooses()
{
#if RL_GLFW_MAY_CHOOSE
    return glfwGetPlatform && glfwPlatformSupported;
#else
    return true;
#endif
}

bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && value[0];
}
#endif

#if RL_GLFW_WAYLAND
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
    if (!LibraryChooses()) return;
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
    // With DISPLAY set, GLFW's X11 error names the display it could not open; GLFW
    // 3.3's names DISPLAY itself.
    if (!LibraryChooses() || IsSet("DISPLAY") || !glfwPlatformSupported(GLFW_PLATFORM_WAYLAND))
        return "";
    if (!IsSet("WAYLAND_DISPLAY")) return " (DISPLAY and WAYLAND_DISPLAY are not set)";
    static char note[160];
    std::snprintf(note, sizeof note,
                  " (DISPLAY is not set, and no Wayland compositor answers at WAYLAND_DISPLAY=%s)",
                  std::getenv("WAYLAND_DISPLAY"));
    return note;
#else
    return "";
#endif
}

const char *GlfwWindowSystem()
{
#if RL_GLFW_MAY_CHOOSE
    if (!LibraryChooses()) {
        // GLFW 3.3 is built for one window system, which its version string names.
        return std::strstr(glfwGetVersionString(), "Wayland") ? "Wayland" : "X11";
    }
#elif !RL_GLFW_CHOOSES_PLATFORM
    return "Win32"; // GLFW 3.3 on Windows
#endif
#if RL_GLFW_CHOOSES_PLATFORM || RL_GLFW_MAY_CHOOSE
    switch (glfwGetPlatform()) {
#if RL_GLFW_CHOOSES_PLATFORM
    case GLFW_PLATFORM_WIN32:
        return "Win32";
#endif
    case GLFW_PLATFORM_WAYLAND:
        return "Wayland";
    case GLFW_PLATFORM_X11:
        return "X11";
    default:
        return "none";
    }
#endif
}

bool GlfwCanPlaceWindows()
{
    return std::strcmp(GlfwWindowSystem(), "Wayland") != 0;
}

} // namespace rl
