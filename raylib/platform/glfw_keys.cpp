// glfw_keys.cpp - Escape and F12 for the GLFW platforms.
#include "platform/glfw_keys.h"

#include <GLFW/glfw3.h>

namespace rl {

void GlfwKeys::Attach(GLFWwindow *window)
{
    // Attaching forgets any F12 press kept from before, and OnKey finds this object through the
    // window's user pointer.
    f12Pressed = false;
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, OnKey);
}

bool GlfwKeys::TakeF12(bool *withControl)
{
    const bool pressed = f12Pressed;
    *withControl = f12WithControl;
    // Clearing here reports each press once; a second press before the take keeps only the latest
    // Control state.
    f12Pressed = false;
    return pressed;
}

void GlfwKeys::OnKey(GLFWwindow *window, int key, int, int action, int mods)
{
    // Only presses count; key repeats and releases are ignored.
    if (action != GLFW_PRESS) return;
    GlfwKeys *self = static_cast<GlfwKeys *>(glfwGetWindowUserPointer(window));
    if (key == GLFW_KEY_ESCAPE) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (key == GLFW_KEY_F12 && self) {
        self->f12Pressed = true;
        self->f12WithControl = (mods & GLFW_MOD_CONTROL) != 0;
    }
}

} // namespace rl
