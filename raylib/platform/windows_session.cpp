// windows_session.cpp - see windows_session.h. GLFW's window procedure gets every
// message but WM_ENDSESSION, which comes here first. The whole of <windows.h> is
// included (the window procedure is a USER call), so this file includes nothing of
// raylib.h.
#include "platform/windows_session.h"

#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "end_request/end_request.h"

namespace rl {
namespace {

struct {
    WNDPROC glfwProcedure = nullptr;
    void (*endNow)() = nullptr;
} session;

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION && wParam) {
        RequestEndOfSession();
        session.endNow();
    }
    return CallWindowProcW(session.glfwProcedure, window, message, wParam, lParam);
}

} // namespace

void WatchSessionEnd(GLFWwindow *window, void (*endNow)())
{
    HWND handle = glfwGetWin32Window(window);
    if (!handle || !endNow) return;
    session.endNow = endNow;
    session.glfwProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnMessage)));
}

} // namespace rl
