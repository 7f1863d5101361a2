// bench_wayland's GLFW side: the same work as the toolkit's children, done
// through GLFW's Wayland build on the benchmark's compositor.
//
//   --loop SLICE_SECONDS  the loop benchmark's drawing in a 500x250 window,
//                         in slices (bench_children.h), swapping with
//                         GLFW's default interval (1: a swap waits for the
//                         compositor's frame callback, as a program made
//                         with GLFW runs)
//   --startup             one clear, swap and glFinish, reported on
//                         STARTUP_REPORT_FD, then exit(0)
//   --idle                one shown window and nothing to do: its CPU time
//                         over IDLE_SECONDS from the first frame
#include <GLFW/glfw3.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_children.h"
#include "bench_clock.h"
#include "loop_drawing.h"
#include "startup_child.h"

static GLFWwindow *openWindow(const char *title)
{
    if (!glfwInit()) {
        fprintf(stderr, "wayland_glfw_child: GLFW found no Wayland display\n");
        exit(1);
    }
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow *window = glfwCreateWindow(STARTUP_WIDTH, STARTUP_HEIGHT, title, NULL, NULL);
    if (!window) {
        fprintf(stderr, "wayland_glfw_child: cannot make a window\n");
        exit(1);
    }
    glfwMakeContextCurrent(window);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    return window;
}

static int runLoop(void)
{
    GLFWwindow *window = openWindow("bench glfw loop");
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    setLoopView(width, height);
    for (;;) {
        if (!in_slice && !waitForSlice())
            break;
        glfwPollEvents();
        drawLoopFrame();
        glfwSwapBuffers(window);
        countInSlice();
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

static int runStartup(void)
{
    GLFWwindow *window = openWindow("startup glfw");
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glFinish();
    reportFirstFrame();
    exit(0);
}

static int runIdle(void)
{
    GLFWwindow *window = openWindow("bench glfw idle");
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    const double wall_start = nowSeconds(), cpu_start = cpuSeconds();
    for (double left = IDLE_SECONDS; left > 0; left = IDLE_SECONDS - (nowSeconds() - wall_start))
        glfwWaitEventsTimeout(left);
    printf("%.6f %.6f\n", cpuSeconds() - cpu_start, nowSeconds() - wall_start);
    fflush(stdout);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--loop") == 0) {
        slice_seconds = atof(argv[2]);
        return runLoop();
    }
    if (argc >= 2 && strcmp(argv[1], "--startup") == 0)
        return runStartup();
    if (argc >= 2 && strcmp(argv[1], "--idle") == 0)
        return runIdle();
    fprintf(stderr, "usage: wayland_glfw_child --loop SLICE_SECONDS | --startup | --idle\n");
    return 2;
}
