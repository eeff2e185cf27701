// glfw_scale.h - the GLFW window's size in the desktop's own units, on a scaled
// screen as on any other.
//
// The frame is 720 × 480; a shown window is as large as the desktop makes every
// other 720 × 480 window:
//   - Wayland: window sizes are logical already; GLFW gives the window a framebuffer
//     of its size times the output's scale;
//   - X11 and Windows, where window sizes are device pixels: the size times the
//     content scale (X11's Xft.dpi, Windows' dpi of the window's monitor), through
//     GLFW_SCALE_TO_MONITOR at creation and the content-scale event afterwards (a
//     window moved to a monitor of another scale).
// Either way the framebuffer's size, which the renderer magnifies the frame into
// (gfx/frame_target.h), is followed through GLFW's framebuffer-size event. A window
// that is never shown (a headless run) stays unscaled: nothing would see the copy.
#ifndef RAYLIB_PLATFORM_GLFW_SCALE_H
#define RAYLIB_PLATFORM_GLFW_SCALE_H

#include "platform/platform.h"

struct GLFWwindow;

namespace rl {

// Before glfwCreateWindow: the hints for a window that is shown or not.
void HintWindowScale(bool shown);

// After glfwCreateWindow of a width × height window (in the desktop's units): follows
// its framebuffer's size from now on, and a shown window's content scale. Returns the
// framebuffer's size.
Surface FollowWindowScale(GLFWwindow *window, int width, int height, bool shown);

// true, with *surface, when the framebuffer's size has changed since the last call.
bool TakeSurfaceChange(Surface *surface);

} // namespace rl

#endif
