// Translation of X events into toolkit Events. Nothing here decides what a
// program sees; it only reports what the server said, per window.
#include "x11_backend.h"

#include <algorithm>
#include <cstring>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include "core/window_limits.h"
#include "quillwin/quillwin.h"
#include "x11_internal.h"
#include "x11_keys.h"
#include "x11_touch.h"
#include "x11_props.h"

namespace qw::x11 {

namespace {

Event make(EventType type, const NativeWindow& w) {
    Event e;
    e.type = type;
    e.window = w.id;
    e.serial = w.serial;
    return e;
}

int buttonMask(unsigned state) {
    int m = 0;
    if (state & Button1Mask) m |= 1;
    if (state & Button2Mask) m |= 2;
    if (state & Button3Mask) m |= 4;
    return m;
}

bool keyIsDown(const unsigned char* bits, unsigned code) { return bits[(code >> 3) & 31] & (1u << (code & 7)); }

void setKeyDown(unsigned char* bits, unsigned code, bool down) {
    if (down)
        bits[(code >> 3) & 31] |= static_cast<unsigned char>(1u << (code & 7));
    else
        bits[(code >> 3) & 31] &= static_cast<unsigned char>(~(1u << (code & 7)));
}

}  // namespace

void X11Backend::pendingEvents(std::vector<Event>& out) {
    if (!dpy_) return;
    if (keyboardGrab_ && !keyboardGrabbed_) regrabKeyboard();  // the window manager may have held it
    // Only what is already here: XPending reads the socket without waiting,
    // and a readable socket that held no event (a reply, an error) gives 0.
    // Translation may take further queued events (motion runs), so count
    // what is left in the queue each time rather than trusting one XPending.
    XPending(dpy_);
    XEvent ev;
    while (dpy_ && QLength(dpy_) > 0) {
        XNextEvent(dpy_, &ev);
        translate(ev, out);
    }
    // A pop-up an error showed to be gone goes the way of a destroyed one.
    while (!failedPopups_.empty()) {
        XEvent gone{};
        gone.type = DestroyNotify;
        gone.xdestroywindow.window = gone.xdestroywindow.event = failedPopups_.front();
        failedPopups_.erase(failedPopups_.begin());
        if (!foreign_ || !foreign_(gone, out)) std::erase(popupWindows_, gone.xdestroywindow.window);
    }
    reportDeferredErrors();
}

void X11Backend::emitConfigure(NativeWindow& w, int x, int y, int width, int height, std::vector<Event>& out) {
    // Whatever the server or another client says, a program is told of no
    // size it could not draw at.
    width = int(std::clamp<long long>(width, 1, kMaxWindowSide));
    height = int(std::clamp<long long>(height, 1, kMaxWindowSide));
    w.width = width;
    w.height = height;
    // The server's event and the window manager's synthetic one usually say
    // the same thing; one report of a geometry is enough.
    if (w.configureSent && w.lastX == x && w.lastY == y && w.lastW == width && w.lastH == height) return;
    w.configureSent = true;
    w.lastX = x;
    w.lastY = y;
    w.lastW = width;
    w.lastH = height;
    Event e = make(EventType::Configure, w);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    out.push_back(e);
}

// Where a top-level client area is, from the server's word rather than by
// asking: while the window manager animates a frame (growing it back from
// an icon) the client passes through places it never stays at.
// A synthetic ConfigureNotify carries root coordinates (the window manager's
// promise when it moves the frame). A real one is relative to the parent: the
// root for an unframed window, else the frame, whose own place may be in
// flux; a move inside the frame shifts the settled place by as much.
std::optional<Point> X11Backend::configurePlace(NativeWindow& w, const XConfigureEvent& c) {
    if (c.send_event) return Point{c.x, c.y};
    const int dx = c.x - w.inParentX, dy = c.y - w.inParentY;
    w.inParentX = c.x;
    w.inParentY = c.y;
    if (w.xparent == root_) return Point{c.x, c.y};
    if (!w.configureSent) return std::nullopt;
    return Point{w.lastX + dx, w.lastY + dy};
}

// While the window is not mapped the window manager may be (re)placing it
// and moves the client to its frame origin meanwhile (its synthetic events
// then hold frame-relative values), so geometry is reported only while
// mapped, and at each map: a place read from the server then, unless given.
// While iconic, and at the map that restores it, the window manager may be
// animating the frame: the place read then is none the window will keep, so
// the last one stands (a size changed meanwhile still counts).
void X11Backend::emitTopLevelConfigure(NativeWindow& w, int width, int height, std::optional<Point> place,
                                       std::vector<Event>& out) {
    w.width = width;
    w.height = height;
    if (!w.mapped) return;
    if (w.iconic) {
        if (w.configureSent) emitConfigure(w, w.lastX, w.lastY, width, height, out);
        return;
    }
    if (!place) {
        Point p{};
        ::Window child;
        XTranslateCoordinates(dpy_, w.xwin, root_, 0, 0, &p.x, &p.y, &child);
        place = p;
    }
    emitConfigure(w, place->x, place->y, width, height, out);
}

// Another client may make an X window larger than the renderer can draw
// (its buffer sizes overflow). Until it is back within the limit, which it
// is asked to be at once, no context is bound to it, so nothing draws; then
// it is drawn again.
void X11Backend::limitRealSize(NativeWindow& w, int width, int height, std::vector<Event>& out) {
    const bool over = width > kMaxWindowSide || height > kMaxWindowSide;
    if (over) {
        XResizeWindow(dpy_, w.xwin, unsigned(std::min<long long>(width, kMaxWindowSide)),
                      unsigned(std::min<long long>(height, kMaxWindowSide)));
        XFlush(dpy_);
    }
    if (over == w.oversize) return;
    w.oversize = over;
    if (current_ == &w) {
        if (over)
            glXMakeContextCurrent(dpy_, None, None, nullptr);
        else
            glXMakeContextCurrent(dpy_, w.xwin, w.xwin, w.context);
    }
    if (!over) out.push_back(make(EventType::Expose, w));
}

void X11Backend::translate(XEvent& ev, std::vector<Event>& out) {
    if (ev.type == GenericEvent && touch_) {
        XEvent core;
        switch (touch_->handle(ev, core, out)) {
        case XInputTouch::Result::Consumed: return;
        case XInputTouch::Result::AsCore: translate(core, out); return;
        case XInputTouch::Result::NotOurs: break;
        }
    }
    switch (ev.type) {
    case KeyPress:
    case KeyRelease: lastTime_ = ev.xkey.time; break;
    case ButtonPress:
    case ButtonRelease: lastTime_ = ev.xbutton.time; break;
    case MotionNotify: lastTime_ = ev.xmotion.time; break;
    case EnterNotify:
    case LeaveNotify: lastTime_ = ev.xcrossing.time; break;
    case PropertyNotify: lastTime_ = ev.xproperty.time; break;
    default: break;
    }

    if (foreign_ && foreign_(ev, out)) return;

    if (ev.type == KeymapNotify) {
        // Sent right after FocusIn (and EnterNotify): the keys held at that
        // point of the event stream. Keys already held when focus arrives
        // repeat, they do not start; keys pressed after it are fresh.
        std::memcpy(keysDown_, ev.xkeymap.key_vector, sizeof keysDown_);
        pendingRepeatPress_ = false;
        return;
    }

    if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
        refreshModifierMasks();
        return;
    }

    NativeWindow* wp = findWindow(ev.xany.window);
    if (!wp) return;
    NativeWindow& w = *wp;

    switch (ev.type) {
    case kExpose:
        if (ev.xexpose.count == 0) {
            Event e = make(EventType::Expose, w);
            e.x = ev.xexpose.x;
            e.y = ev.xexpose.y;
            e.width = ev.xexpose.width;
            e.height = ev.xexpose.height;
            out.push_back(e);
        }
        break;

    case ConfigureNotify: {
        const XConfigureEvent& c = ev.xconfigure;
        if (!c.send_event) limitRealSize(w, c.width, c.height, out);
        if (w.parent)
            emitConfigure(w, c.x, c.y, c.width, c.height, out);
        else
            emitTopLevelConfigure(w, c.width, c.height, configurePlace(w, c), out);
        break;
    }

    case ReparentNotify:
        // Being framed (or unframed) can move the client without a
        // ConfigureNotify of its own.
        w.xparent = ev.xreparent.parent;
        w.inParentX = ev.xreparent.x;
        w.inParentY = ev.xreparent.y;
        if (!w.parent) emitTopLevelConfigure(w, w.width, w.height, std::nullopt, out);
        break;

    case MapNotify:
        w.mapped = true;
        if (!w.parent) {
            emitTopLevelConfigure(w, w.width, w.height, std::nullopt, out);
            w.iconic = false;
        }
        if (w.overrideRedirect) {
            // No window manager gives an override-redirect window the focus.
            ErrorTrap trap(dpy_);
            XSetInputFocus(dpy_, w.xwin, RevertToParent, CurrentTime);
            trap.finish();
        }
        if (&w == keyboardGrab_) regrabKeyboard();
        out.push_back(make(EventType::Map, w));
        break;

    case UnmapNotify:
        w.mapped = false;
        out.push_back(make(EventType::Unmap, w));
        break;

    case DestroyNotify:
        // Our own destroys forget the window first, so this one came from
        // another client. A top-level window gone that way is as good as
        // closed; what is left of it is freed here, never touched again.
        if (ev.xdestroywindow.window == w.xwin && !w.dead) {
            bool topLevel = !w.parent;
            Event e = make(EventType::CloseRequest, w);
            releaseWindow(w, false);
            w.dead = true;
            if (topLevel) out.push_back(e);
        }
        break;

    case VisibilityNotify: {
        Event e = make(EventType::Visibility, w);
        switch (ev.xvisibility.state) {
        case VisibilityUnobscured: e.a = GLUT_FULLY_RETAINED; break;
        case VisibilityPartiallyObscured: e.a = GLUT_PARTIALLY_RETAINED; break;
        default: e.a = GLUT_FULLY_COVERED; break;
        }
        out.push_back(e);
        break;
    }

    case KeyPress:
    case KeyRelease: translateKey(ev, w, out); break;

    case ButtonPress:
    case ButtonRelease: translateButton(ev, w, out); break;

    case MotionNotify: {
        // Only the newest of a run of queued motions for this window matters.
        while (QLength(dpy_) > 0) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
            XNextEvent(dpy_, &ev);
        }
        lastTime_ = ev.xmotion.time;
        Event e = make(EventType::Motion, w);
        e.x = ev.xmotion.x;
        e.y = ev.xmotion.y;
        e.buttons = buttonMask(ev.xmotion.state);
        e.modifiers = glutModifiers(ev.xmotion.state);
        e.time = ev.xmotion.time;
        out.push_back(e);
        break;
    }

    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& c = ev.xcrossing;
        // "Virtual" crossings mean the pointer is really in a subwindow,
        // which gets its own event. A pop-up's grab takes the pointer from
        // the window under it and gives it back to the one under it when the
        // grab ends; those two are marked, the core decides what they mean.
        if (c.detail == NotifyVirtual || c.detail == NotifyNonlinearVirtual) break;
        const bool enter = ev.type == EnterNotify;
        if ((c.mode == NotifyGrab && enter) || (c.mode == NotifyUngrab && !enter)) break;
        Event e = make(enter ? EventType::Enter : EventType::Leave, w);
        e.value = c.mode == NotifyNormal ? 0 : 1;
        e.x = c.x;
        e.y = c.y;
        e.modifiers = glutModifiers(c.state);
        e.buttons = buttonMask(c.state);
        e.time = c.time;
        out.push_back(e);
        break;
    }

    case kFocusIn:
    case kFocusOut: {
        const XFocusChangeEvent& f = ev.xfocus;
        if (f.mode == NotifyGrab || f.mode == NotifyUngrab) break;
        if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone ||
            f.detail == NotifyInferior)
            break;
        // The key state that goes with a new focus comes in the KeymapNotify
        // that follows; querying the keyboard now would see presses that are
        // still queued behind this event.
        for (unsigned char& b : keysDown_) b = 0;
        pendingRepeatPress_ = false;
        out.push_back(make(ev.type == kFocusIn ? EventType::FocusIn : EventType::FocusOut, w));
        break;
    }

    case ClientMessage: {
        const XClientMessageEvent& c = ev.xclient;
        if (c.message_type != atom("WM_PROTOCOLS") || c.format != 32) break;
        Atom protocol = Atom(c.data.l[0]);
        if (protocol == atom("WM_DELETE_WINDOW")) {
            out.push_back(make(EventType::CloseRequest, w));
        } else if (protocol == atom("_NET_WM_PING")) {
            XEvent reply = ev;
            reply.xclient.window = root_;
            XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            XFlush(dpy_);
        }
        break;
    }

    case PropertyNotify:
        if (ev.xproperty.atom == atom("_NET_FRAME_EXTENTS")) {
            FrameExtents before = w.extents;
            bool had = w.haveExtents;
            readFrameExtents(w);
            const FrameExtents& now = w.extents;
            if (w.haveExtents && (!had || before.left != now.left || before.right != now.right ||
                                  before.top != now.top || before.bottom != now.bottom)) {
                Event e = make(EventType::FrameExtents, w);
                e.a = now.left;
                e.b = now.right;
                e.c = now.top;
                e.d = now.bottom;
                out.push_back(e);
            }
        } else if (!w.parent &&
                   (ev.xproperty.atom == atom("_NET_WM_STATE") || ev.xproperty.atom == atom("WM_STATE"))) {
            // The window manager (or the user through it) may change full
            // screen behind our back; keep our notion true.
            if (ev.xproperty.atom == atom("_NET_WM_STATE") && !w.fullScreenByOverride) {
                std::vector<Atom> states = readNetWmState(w);
                bool fullScreen = std::find(states.begin(), states.end(), atom("_NET_WM_STATE_FULLSCREEN")) !=
                                  states.end();
                if (fullScreen && !w.fullScreen) rememberNormalGeometry(w);
                w.fullScreen = fullScreen;
            }
            // Iconic from the moment the window manager says so, before it
            // unmaps the window (it may animate the frame first).
            bool iconic = readIconic(w);
            if (iconic != w.iconic && (iconic || w.mapped)) {
                w.iconic = iconic;
                Event e = make(EventType::Iconic, w);
                e.a = iconic ? 1 : 0;
                out.push_back(e);
            }
        }
        break;

    default: break;
    }
}

void X11Backend::translateKey(XEvent& ev, NativeWindow& w, std::vector<Event>& out) {
    XKeyEvent& k = ev.xkey;
    const bool press = ev.type == KeyPress;
    int repeat = 0;
    if (press) {
        if (detectableRepeat_) {
            repeat = keyIsDown(keysDown_, k.keycode) ? 1 : 0;
        } else if (pendingRepeatPress_) {
            repeat = 1;  // paired with the release just before it
        }
        pendingRepeatPress_ = false;
        setKeyDown(keysDown_, k.keycode, true);
    } else {
        pendingRepeatPress_ = false;
        if (!detectableRepeat_ && XEventsQueued(dpy_, QueuedAfterReading) > 0) {
            // Without detectable repeat the server sends release + press with
            // one time stamp for every repeat.
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time &&
                next.xkey.window == k.window) {
                repeat = 1;
                pendingRepeatPress_ = true;
            }
        }
        if (!repeat) setKeyDown(keysDown_, k.keycode, false);
    }

    char text[32];
    KeySym sym = 0;
    int len = XLookupString(&k, text, sizeof text, &sym, nullptr);
    Event e = make(press ? EventType::KeyDown : EventType::KeyUp, w);
    e.key = characterCode(sym, text, len);
    e.special = e.key >= 0 ? 0 : specialKeyCode(sym);
    if (e.key < 0 && e.special == 0) return;  // nothing a program could be told
    e.repeat = repeat;
    e.modifiers = glutModifiers(k.state);
    e.x = k.x;
    e.y = k.y;
    e.time = k.time;
    out.push_back(e);
}

void X11Backend::translateButton(XEvent& ev, NativeWindow& w, std::vector<Event>& out) {
    const XButtonEvent& b = ev.xbutton;
    const bool press = ev.type == ButtonPress;
    if (b.button >= 4 && b.button <= 7) {
        // Wheels click as buttons; only the press is a step.
        if (!press) return;
        Event e = make(EventType::Wheel, w);
        e.wheel = b.button <= 5 ? 0 : 1;
        e.direction = (b.button == 4 || b.button == 7) ? 1 : -1;
        e.x = b.x;
        e.y = b.y;
        e.modifiers = glutModifiers(b.state);
        e.buttons = buttonMask(b.state);
        e.time = b.time;
        out.push_back(e);
        return;
    }
    Event e = make(press ? EventType::ButtonDown : EventType::ButtonUp, w);
    e.button = b.button <= 3 ? int(b.button) - 1 : int(b.button) - 5;
    e.x = b.x;
    e.y = b.y;
    e.modifiers = glutModifiers(b.state);
    e.buttons = buttonMask(b.state);
    e.time = b.time;
    out.push_back(e);
}

}  // namespace qw::x11
