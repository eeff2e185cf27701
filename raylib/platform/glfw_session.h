// glfw_session.h - which window system GLFW is handed. GLFW 3.4 on Linux speaks both
// X11 and Wayland and would take Wayland wherever WAYLAND_DISPLAY is set; the window
// goes to X11 wherever an X server is named (XWayland on a Wayland desktop too), so
// that it is centred and decorated by the desktop, and to Wayland only where there is
// no X server. GLFW 3.3's library (and Windows) leaves nothing to choose. A build
// with GLFW 3.3's header that runs with 3.4's library (Debian 12's package on Debian
// 13) chooses the same way, but without the compositor check below.
#ifndef RAYLIB_PLATFORM_GLFW_SESSION_H
#define RAYLIB_PLATFORM_GLFW_SESSION_H

namespace rl {

// Before glfwInit: sets GLFW's platform hint. A Wayland compositor that lacks what
// GLFW needs to start (a seat, without which GLFW 3.4.0 crashes in glfwInit) ends the
// process with an ERROR line.
void ChooseGlfwSession();

// After glfwInit failed: what the session lacks, to follow GLFW's own reason ("" when
// GLFW's reason says it already), e.g. " (DISPLAY and WAYLAND_DISPLAY are not set)".
const char *MissingSessionNote();

// After glfwInit: the window system in use ("X11", "Wayland", "Win32"), and whether
// it lets a program place its window (Wayland does not).
const char *GlfwWindowSystem();
bool GlfwCanPlaceWindows();

} // namespace rl

#endif
