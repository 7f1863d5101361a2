// bench_input's baseline: an XNextEvent loop on one plain window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <string.h>

#include "input_child.h"

int main(int argc, char **argv)
{
    Display *dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "input_raw_child: cannot open display\n");
        return 1;
    }
    InputTally tally;
    // Zeroes make 'a' the first press and release due, and let inputKey take the first letter
    // event's time as the start.
    memset(&tally, 0, sizeof tally);
    tally.throughput = argc > 1 && strcmp(argv[1], "throughput") == 0;
    Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, INPUT_WIDTH, INPUT_HEIGHT, 0, 0, 0);
    XSelectInput(dpy, win, KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask);
    XStoreName(dpy, win, "bench input raw");
    XMapWindow(dpy, win);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != KeyPress && ev.type != KeyRelease)
            continue;
        // Index 0 is the unshifted keysym, so letters match the lower-case range even with Shift
        // held.
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        // XK_c gives 'a' + 2, which is 'c'; keys other than a-z and Escape give -1 and stay out of
        // the tally.
        int letter = sym == XK_Escape ? 27 : (sym >= XK_a && sym <= XK_z) ? int('a' + (sym - XK_a)) : -1;
        if (letter >= 0)
            inputKey(&tally, letter, ev.type == KeyPress);
    }
}
