// windows_session.h - log-off and shutdown for the desktop window on Windows.
#ifndef RAYLIB_PLATFORM_WINDOWS_SESSION_H
#define RAYLIB_PLATFORM_WINDOWS_SESSION_H

struct GLFWwindow;

namespace rl {

// Hooks the window's message of the session's end. Windows first asks every window
// whether the session may end (WM_QUERYENDSESSION, which GLFW's window procedure
// answers yes), then tells them whether it does (WM_ENDSESSION). It may end the
// process at any moment once the window has answered that, or once it has waited a
// few seconds for the answer, so the show ends while it answers: the end request is
// noted (end_request.h) and endNow, which does not return, closes the show.
void WatchSessionEnd(GLFWwindow *window, void (*endNow)());

} // namespace rl

#endif
