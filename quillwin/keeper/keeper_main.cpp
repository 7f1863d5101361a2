// quillwin-keeper: the toolkit starts it when the program changes the
// desktop for a while (video mode, key auto-repeat). Orders come on standard
// input, a socket only the program holds the other end of; when that end
// closes (the program ended, however it ended) the keeper puts back what is
// still owed over its own connection, then ends. It ends too when the
// server goes away, as nothing is left to put back then.
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

#include <X11/Xlib.h>

#include "core/quote.h"
#include "core/restore_orders.h"
#include "x11/x11_display_setup.h"
#include "x11/x11_error_trap.h"

using namespace qw;

namespace {

const char* const kName = "quillwin-keeper";

int onError(Display*, XErrorEvent* e) {
    if (!x11::trapTakes(*e))
        std::fprintf(stderr, "%s: X error %d (request %d.%d)\n", kName, e->error_code, e->request_code,
                     e->minor_code);
    return 0;
}

int onIOError(Display*) { _exit(0); }

// Reads orders until the program's end closes; a line longer than any
// order is skipped whole.
RestoreOrders readOrders(Display* dpy) {
    RestoreOrders orders;
    std::string line;
    bool overlong = false;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(dpy), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return orders;
        }
        if (fds[1].revents) {
            // Nothing is selected: only the server's going away shows here,
            // and Xlib then ends us through the I/O error handler.
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
            }
        }
        if (!fds[0].revents)
            continue;
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return orders;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                if (line.size() <= kMaxRestoreOrderLength)
                    line += buf[i];
                else
                    overlong = true;
                continue;
            }
            if (overlong || !applyRestoreOrder(line, orders))
                std::fprintf(stderr, "%s: ignoring the malformed order \"%s\"\n", kName, quoteText(line).c_str());
            line.clear();
            overlong = false;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DISPLAY (started by the toolkit, orders on standard input)\n", kName);
        return 2;
    }
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onIOError);
    Display* dpy = XOpenDisplay(argv[1]);
    if (!dpy) {
        std::fprintf(stderr, "%s: cannot open display '%s'\n", kName, quoteText(argv[1]).c_str());
        return 1;
    }
    RestoreOrders owed = readOrders(dpy);
    if (owed.setup) {
        std::string error;
        if (!x11::restoreSetup(dpy, DefaultScreen(dpy), *owed.setup, error))
            std::fprintf(stderr, "%s: cannot restore the desktop's video mode: %s\n", kName, error.c_str());
    }
    if (owed.repeatOn) {
        XKeyboardControl kc;
        kc.auto_repeat_mode = *owed.repeatOn ? AutoRepeatModeOn : AutoRepeatModeOff;
        XChangeKeyboardControl(dpy, KBAutoRepeatMode, &kc);
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
