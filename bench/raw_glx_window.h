// The baselines' window, made as a hand-written Xlib + GLX program makes
// it: a single-buffered RGB visual, a plain window at a requested place, a
// direct context.
#ifndef QW_BENCH_RAW_GLX_WINDOW_H
#define QW_BENCH_RAW_GLX_WINDOW_H

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

struct RawGlxWindow {
    Display *dpy;
    Window win;
    GLXContext ctx;
};

// False, after a message naming `who`, when there is no display or visual.
static inline bool openRawGlxWindow(const char *who, const char *title, int x, int y, int width, int height,
                                    long events, RawGlxWindow *out)
{
    Display *dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "%s: cannot open display\n", who);
        return false;
    }
    int screen = DefaultScreen(dpy);
    int attribs[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, screen, attribs);
    if (vi == NULL) {
        fprintf(stderr, "%s: no single-buffered RGB visual\n", who);
        return false;
    }
    Window root = RootWindow(dpy, screen);
    XSetWindowAttributes swa;
    memset(&swa, 0, sizeof swa);
    swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
    swa.event_mask = events;
    Window win = XCreateWindow(dpy, root, x, y, width, height, 0, vi->depth, InputOutput, vi->visual,
                               CWColormap | CWEventMask, &swa);
    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = PPosition | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(dpy, win, &hints);
    XStoreName(dpy, win, title);
    out->dpy = dpy;
    out->win = win;
    out->ctx = glXCreateContext(dpy, vi, NULL, True);
    XFree(vi);
    return true;
}

// Maps the window and waits for its first event of the given type
// (MapNotify, Expose).
static inline void mapRawGlxWindow(const RawGlxWindow *raw, int until)
{
    XMapWindow(raw->dpy, raw->win);
    for (;;) {
        XEvent ev;
        XNextEvent(raw->dpy, &ev);
        if (ev.type == until)
            break;
    }
}

#endif
