// bench_startup's baseline: the same window and frame by hand with Xlib and
// GLX, drawn once its first Expose has come.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

#include "startup_child.h"

int main(void)
{
    Display *dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "startup_raw: cannot open display\n");
        return 1;
    }
    int screen = DefaultScreen(dpy);
    int attribs[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, screen, attribs);
    if (vi == NULL) {
        fprintf(stderr, "startup_raw: no single-buffered RGB visual\n");
        return 1;
    }
    Window root = RootWindow(dpy, screen);
    XSetWindowAttributes swa;
    memset(&swa, 0, sizeof swa);
    swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
    swa.event_mask = ExposureMask | StructureNotifyMask;
    Window win = XCreateWindow(dpy, root, 0, 0, STARTUP_WIDTH, STARTUP_HEIGHT, 0, vi->depth, InputOutput,
                               vi->visual, CWColormap | CWEventMask, &swa);
    XStoreName(dpy, win, "startup raw");
    GLXContext ctx = glXCreateContext(dpy, vi, NULL, True);
    XMapWindow(dpy, win);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == Expose)
            break;
    }
    glXMakeCurrent(dpy, win, ctx);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glFinish();
    reportFirstFrame();
    return 0;
}
