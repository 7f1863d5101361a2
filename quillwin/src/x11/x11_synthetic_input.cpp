// Device-stream keys, pointer and window closes on X: keys and the pointer
// through XTest, so that the server routes them as real input (focus,
// crossing, grabs, modifiers); a close as the window manager would ask it.
#include "core/backend.h"
#include "core/event.h"
#include "core/synthetic_input.h"
#include "core/synthetic_input_report.h"

namespace {
// Named before Xlib's headers make KeyPress and the rest event numbers.
using Kind = qw::SyntheticInput::Kind;
constexpr Kind kKeyPress = Kind::KeyPress, kKeyRelease = Kind::KeyRelease;
constexpr Kind kButtonPress = Kind::ButtonPress, kButtonRelease = Kind::ButtonRelease;
}  // namespace

#include "x11_backend.h"

#include <X11/extensions/XTest.h>

namespace qw::x11 {

namespace {

// Asked once per connection: a flood of lines costs no round trip each.
bool haveXTest(Display* dpy) {
    static Display* asked = nullptr;
    static bool answer = false;
    if (dpy != asked) {
        int event = 0, error = 0, major = 0, minor = 0;
        answer = XTestQueryExtension(dpy, &event, &error, &major, &minor);
        asked = dpy;
    }
    return answer;
}

}  // namespace

void X11Backend::injectInput(const SyntheticInput& input) {
    if (!dpy_)
        return;
    if (input.kind == Kind::WindowClose) {
        for (NativeWindow* w : records_) {
            if (w->id != input.window || w->parent || !w->xwin || w->dead)
                continue;
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w->xwin;
            ev.xclient.message_type = atom("WM_PROTOCOLS");
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = long(atom("WM_DELETE_WINDOW"));
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy_, w->xwin, False, NoEventMask, &ev);
            XFlush(dpy_);
            return;
        }
        reportUndeliveredInput("window " + std::to_string(input.window) + " has no top-level window on the screen");
        return;
    }
    if (!haveXTest(dpy_)) {
        reportUndeliveredInput("the X server has no XTest extension for key and pointer input");
        return;
    }
    switch (input.kind) {
    case kKeyPress:
    case kKeyRelease: {
        KeyCode code = XKeysymToKeycode(dpy_, KeySym(input.keysym));
        if (!code) {
            reportUndeliveredInput("the keyboard map has no key for this keysym");
            return;
        }
        XTestFakeKeyEvent(dpy_, code, input.kind == kKeyPress, CurrentTime);
        break;
    }
    case Kind::PointerMove:
        XTestFakeMotionEvent(dpy_, screen_, input.x, input.y, CurrentTime);
        break;
    case kButtonPress:
    case kButtonRelease:
        XTestFakeButtonEvent(dpy_, unsigned(input.button), input.kind == kButtonPress, CurrentTime);
        break;
    case Kind::WindowClose:
        break;
    }
    XFlush(dpy_);
}

}  // namespace qw::x11
