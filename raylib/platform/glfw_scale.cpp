// glfw_scale.cpp - see glfw_scale.h.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>

#include "platform/glfw_scale.h"
#include "platform/glfw_session.h"

// GLFW 3.4 names it GLFW_SCALE_FRAMEBUFFER and takes the old name for it too; 3.3
// takes the old name and, off macOS, ignores it.
#ifndef GLFW_SCALE_FRAMEBUFFER
#define GLFW_SCALE_FRAMEBUFFER GLFW_COCOA_RETINA_FRAMEBUFFER
#endif

namespace rl {
namespace {

struct Scaling {
    int width = 0, height = 0; // the window's size in the desktop's units
    Surface surface;           // the framebuffer, as last reported
    bool surfaceChanged = false;
} scaling;

// The size that a window of width × height units takes at this scale, in pixels.
int Scaled(int size, float scale)
{
    return int(std::lround(size * double(scale)));
}

// A minimised window (0 x 0 on Windows) shows no frames; restored, it has its size back.
void OnFramebufferSize(GLFWwindow *, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    if (width == scaling.surface.width && height == scaling.surface.height) return;
    scaling.surface = Surface{width, height};
    scaling.surfaceChanged = true;
}

// Where window sizes are pixels, the window follows its new scale; its framebuffer
// follows the window, which the event above reports. On Wayland the compositor's
// units are the window's already.
void OnContentScale(GLFWwindow *window, float xscale, float yscale)
{
    if (!GlfwCanPlaceWindows()) return; // Wayland
    if (xscale <= 0 || yscale <= 0) return;
    glfwSetWindowSize(window, Scaled(scaling.width, xscale), Scaled(scaling.height, yscale));
}

} // namespace

void HintWindowScale(bool shown)
{
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, shown ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_FRAMEBUFFER, shown ? GLFW_TRUE : GLFW_FALSE);
}

Surface FollowWindowScale(GLFWwindow *window, int width, int height, bool shown)
{
    scaling = Scaling{};
    scaling.width = width;
    scaling.height = height;
    glfwGetFramebufferSize(window, &scaling.surface.width, &scaling.surface.height);
    glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
    if (shown) glfwSetWindowContentScaleCallback(window, OnContentScale);
    return scaling.surface;
}

bool TakeSurfaceChange(Surface *surface)
{
    if (!scaling.surfaceChanged) return false;
    scaling.surfaceChanged = false;
    *surface = scaling.surface;
    return true;
}

} // namespace rl
