// A native Wayland client made with GLFW, standing in for a program in the
// harness's own tests: its window is dark blue, green while a button is held,
// and it reports the input it gets, one line each, on stdout:
//   shown W H | motion X Y | button B press|release | scroll DX DY |
//   key NAME press|release [shift] | char C | close
// Usage: wlprobe [TITLE]

#include <GLFW/glfw3.h>

#include <cstdio>

static bool held = false;

static void onCursor(GLFWwindow*, double x, double y) { std::printf("motion %d %d\n", int(x), int(y)); }

static void onButton(GLFWwindow*, int button, int action, int) {
  held = action == GLFW_PRESS;
  std::printf("button %d %s\n", button + 1, held ? "press" : "release");
}

static void onScroll(GLFWwindow*, double dx, double dy) { std::printf("scroll %d %d\n", int(dx), int(dy)); }

// GLFW names keys by their evdev code; wtype's key codes are its own, so
// the name comes from the keymap wtype sent.
static void onKey(GLFWwindow*, int, int scancode, int action, int mods) {
  if (action == GLFW_REPEAT) return;
  const char* name = glfwGetKeyName(GLFW_KEY_UNKNOWN, scancode);
  std::printf("key %s %s%s\n", name ? name : "?", action == GLFW_PRESS ? "press" : "release",
              mods & GLFW_MOD_SHIFT ? " shift" : "");
}

static void onChar(GLFWwindow*, unsigned int c) {
  if (c < 0x80) std::printf("char %c\n", char(c));
}

static void onClose(GLFWwindow*) { std::printf("close\n"); }

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!glfwInit()) {
    std::fprintf(stderr, "wlprobe: no Wayland display\n");
    return 1;
  }
  GLFWwindow* window = glfwCreateWindow(320, 240, argc > 1 ? argv[1] : "wlprobe", nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "wlprobe: cannot make a window\n");
    return 1;
  }
  glfwSetCursorPosCallback(window, onCursor);
  glfwSetMouseButtonCallback(window, onButton);
  glfwSetScrollCallback(window, onScroll);
  glfwSetKeyCallback(window, onKey);
  glfwSetCharCallback(window, onChar);
  glfwSetWindowCloseCallback(window, onClose);
  glfwMakeContextCurrent(window);
  bool shown = false;
  while (!glfwWindowShouldClose(window)) {
    if (held)
      glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    else
      glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    if (!shown) {
      int w = 0, h = 0;
      glfwGetFramebufferSize(window, &w, &h);
      std::printf("shown %d %d\n", w, h);
      shown = true;
    }
    glfwWaitEvents();
  }
  // No glfwTerminate: it unloads the EGL libraries it opened, and what they
  // keep for the process would then look leaked in the sanitizer run.
  return 0;
}
