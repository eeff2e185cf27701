// glfw_keys.h - the keys that both GLFW platforms (the desktop window and the browser's
// canvas) answer: Escape asks the window to close, and an F12 press is kept, with
// whether Control was held, until the frame takes it for the capture keys.
#ifndef RAYLIB_PLATFORM_GLFW_KEYS_H
#define RAYLIB_PLATFORM_GLFW_KEYS_H

struct GLFWwindow;

namespace rl {

class GlfwKeys {
  public:
    // Takes the window's key callback and its user pointer.
    void Attach(GLFWwindow *window);
    // The F12 press since the last call, if any.
    bool TakeF12(bool *withControl);

  private:
    static void OnKey(GLFWwindow *window, int key, int scancode, int action, int mods);
    bool f12Pressed = false;
    bool f12WithControl = false;
};

} // namespace rl

#endif
