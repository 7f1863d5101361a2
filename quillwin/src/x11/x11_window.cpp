// Window creation and management: properties for the window manager,
// geometry, visibility, full screen, cursors and frame extents.
//
// A new window is mapped at once by createWindow (iconic ones start in the
// iconic state through WM_HINTS). The server and window manager act on the
// map asynchronously, so the core still sees Configure and Map events from
// the event loop, before any drawing it schedules.
#include <GL/gl.h>

#include "x11_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include "core/program_icon.h"
#include "core/report.h"
#include "core/window_limits.h"
#include "quillwin/quillwin.h"
#include "x11_internal.h"
#include "x11_touch.h"
#include "x11_props.h"

namespace qw::x11 {

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | KeymapStateMask | VisibilityChangeMask | PropertyChangeMask;

bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int64_t nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

void X11Backend::sendClientMessage(::Window target, ::Window about, Atom type, long a, long b, long c, long d,
                                   long e) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = about;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = a;
    ev.xclient.data.l[1] = b;
    ev.xclient.data.l[2] = c;
    ev.xclient.data.l[3] = d;
    ev.xclient.data.l[4] = e;
    XSendEvent(dpy_, target, False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
}

static void setTextProperty(Display* dpy, ::Window w, Atom legacy, Atom utf8Prop, Atom utf8Type,
                            const std::string& text) {
    // The ICCCM property holds STRING when the text is plain ASCII, else
    // whatever Xlib converts UTF-8 to; window managers that read the EWMH
    // property get the UTF-8 text as is.
    if (isAscii(text)) {
        XChangeProperty(dpy, w, legacy, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    } else {
        XTextProperty tp{};
        char* list[1] = {const_cast<char*>(text.c_str())};
        if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &tp) >= Success) {
            XSetTextProperty(dpy, w, &tp, legacy);
            if (tp.value) XFree(tp.value);
        }
    }
    XChangeProperty(dpy, w, utf8Prop, utf8Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

void X11Backend::setSizeHints(NativeWindow& w, int x, int y, int width, int height, bool positioned) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // StaticGravity: the position we give is the client area's, so the window
    // manager shifts its frame instead of the client.
    hints->flags = PWinGravity | PSize | PMinSize | PMaxSize;
    hints->win_gravity = StaticGravity;
    hints->width = width;
    hints->height = height;
    // The renderer draws nothing larger; asked for more, a window manager
    // keeps within this.
    hints->min_width = hints->min_height = 1;
    hints->max_width = hints->max_height = int(kMaxWindowSide);
    if (positioned) {
        hints->flags |= PPosition | USPosition | USSize;
        hints->x = x;
        hints->y = y;
    }
    XSetWMNormalHints(dpy_, w.xwin, hints);
    XFree(hints);
}

void X11Backend::setWmProperties(NativeWindow& w, const WindowRequest& r) {
    setTitle(&w, r.title);
    setIconTitle(&w, r.title);

    XClassHint* cls = XAllocClassHint();
    std::string name = program_invocation_short_name;
    std::string className = name;
    if (!className.empty()) className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
    cls->res_name = const_cast<char*>(name.c_str());
    cls->res_class = const_cast<char*>(className.c_str());
    XSetClassHint(dpy_, w.xwin, cls);
    XFree(cls);

    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        XChangeProperty(dpy_, w.xwin, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), int(std::strlen(host)));
    }
    if (wmSupports(atom("_NET_WM_PID"))) {
        long pid = getpid();
        XChangeProperty(dpy_, w.xwin, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
    }

    Atom protocols[2];
    int n = 0;
    protocols[n++] = atom("WM_DELETE_WINDOW");
    if (wmSupports(atom("_NET_WM_PING"))) protocols[n++] = atom("_NET_WM_PING");
    XSetWMProtocols(dpy_, w.xwin, protocols, n);

    setSizeHints(w, r.x, r.y, r.width, r.height, r.positioned);

    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = r.iconic ? IconicState : NormalState;
    XSetWMHints(dpy_, w.xwin, wm);
    XFree(wm);

    if (const ProgramIcon* icon = programIcon(); icon && wmSupports(atom("_NET_WM_ICON"))) {
        // Format 32 properties travel as one long per word.
        std::vector<long> data;
        data.reserve(2 + icon->pixels.size());
        data.push_back(icon->width);
        data.push_back(icon->height);
        for (uint32_t p : icon->pixels) data.push_back(long(p));
        XChangeProperty(dpy_, w.xwin, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    }

    if (r.format.mode & (GLUT_BORDERLESS | GLUT_CAPTIONLESS)) {
        // Motif hints: the de-facto way to ask for fewer decorations.
        long motif[5] = {2 /* decorations field valid */, 0, (r.format.mode & GLUT_BORDERLESS) ? 0 : 2 /* border */,
                         0, 0};
        XChangeProperty(dpy_, w.xwin, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }
}

NativeWindow* X11Backend::createWindow(const WindowRequest& r, std::string& error) {
    if (!dpy_) {
        error = "no connection to the X server";
        return nullptr;
    }
    const bool topLevel = r.parent == nullptr;
    if (r.parent && (r.parent->dead || !r.parent->xwin)) {
        error = "the parent window no longer exists";
        return nullptr;
    }
    if (topLevel) refreshWmSupported();

    GLXFBConfig config = chooseConfig(r.format, error);
    if (!config) return nullptr;
    XVisualInfo* vi = glXGetVisualFromFBConfig(dpy_, config);
    if (!vi) {
        error = "the chosen frame-buffer configuration has no X visual";
        return nullptr;
    }

    auto* w = new NativeWindow;
    w->id = r.id;
    w->serial = r.serial;
    w->parent = r.parent;
    w->config = config;
    w->colorIndex = (r.format.mode & GLUT_INDEX) != 0;
    w->visualDepth = vi->depth;
    int dbl = 0;
    glXGetFBConfigAttrib(dpy_, config, GLX_DOUBLEBUFFER, &dbl);
    w->doubleBuffer = dbl != 0;
    const bool frontOnly = !(r.format.mode & GLUT_DOUBLE) && w->doubleBuffer;
    if (frontOnly) w->doubleBuffer = false;  // single-buffered behaviour on a double config

    // Colour-index windows own a writable map the program programs; the
    // classes that cannot be written get a read-only one.
    bool writable = vi->c_class == PseudoColor || vi->c_class == GrayScale || vi->c_class == DirectColor;
    w->colormap = XCreateColormap(dpy_, root_, vi->visual, (w->colorIndex && writable) ? AllocAll : AllocNone);

    const int width = std::max(r.width, 1), height = std::max(r.height, 1);
    const int x = (r.positioned || !topLevel || r.fullScreenOverride) ? r.x : 0;
    const int y = (r.positioned || !topLevel || r.fullScreenOverride) ? r.y : 0;
    w->width = width;
    w->height = height;
    w->xparent = topLevel ? root_ : r.parent->xwin;
    w->inParentX = x;
    w->inParentY = y;
    w->overrideRedirect = topLevel && r.fullScreenOverride;

    XSetWindowAttributes a{};
    a.colormap = w->colormap;
    a.border_pixel = 0;
    a.background_pixmap = None;  // no server-side clearing flash before GL draws
    a.event_mask = kEventMask;
    a.override_redirect = w->overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    // A refused window must end the program plainly, not leave it waiting
    // for an Expose that never comes. Making the context waits for the
    // server anyway, so by then the window's fate is known too.
    ErrorTrap windowTrap(dpy_);
    w->xwin = XCreateWindow(dpy_, topLevel ? root_ : r.parent->xwin, x, y, unsigned(width), unsigned(height), 0,
                            vi->depth, InputOutput, vi->visual,
                            CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWOverrideRedirect |
                                CWBitGravity,
                            &a);
    XFree(vi);
    windows_[w->xwin] = w;
    records_.push_back(w);

    if (topLevel) setWmProperties(*w, r);

    const bool haveContext = createContext(*w, r.context, error);
    if (int refused = haveContext ? windowTrap.finishAfterReply() : windowTrap.finish()) {
        char text[128] = "";
        XGetErrorText(dpy_, refused, text, sizeof text);
        error = "the X server refused a " + std::to_string(width) + "x" + std::to_string(height) + " window (" +
                text + ")";
        ErrorTrap cleanup(dpy_);  // what is left of the window goes quietly
        releaseWindow(*w, true);
        cleanup.finish();
        records_.erase(std::find(records_.begin(), records_.end(), w));
        delete w;
        return nullptr;
    }
    if (!haveContext) {
        releaseWindow(*w, true);
        records_.erase(std::find(records_.begin(), records_.end(), w));
        delete w;
        return nullptr;
    }
    contextOrder_.push_back(w);
    if (!shareContext_) shareContext_ = w->context;

    const ContextRequest& c = r.context;
    const bool specific = !(c.major == 1 && c.minor == 0) || c.flags || c.profile;
    auto map = [&] {
        if (topLevel && !w->overrideRedirect && wmSupports(atom("_NET_REQUEST_FRAME_EXTENTS")))
            sendClientMessage(root_, w->xwin, atom("_NET_REQUEST_FRAME_EXTENTS"), 0, 0, 0, 0, 0);
        if (w->overrideRedirect)
            XMapRaised(dpy_, w->xwin);
        else
            XMapWindow(dpy_, w->xwin);
        XFlush(dpy_);
        w->mapRequested = true;
    };
    // Mapped at once, the window manager frames the window while the
    // renderer sets the context up. A context of a particular version is
    // checked first, so that a refused one never shows.
    if (!specific) map();
    if (!makeCurrent(w)) {
        error = "cannot make the new OpenGL context current";
        destroyWindow(w);
        return nullptr;
    }
    readContextVersion(*w);
    if (specific && (w->glMajor < c.major || (w->glMajor == c.major && w->glMinor < c.minor))) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "cannot create an OpenGL %d.%d context (got %d.%d)", c.major, c.minor,
                      w->glMajor, w->glMinor);
        error = buf;
        destroyWindow(w);
        return nullptr;
    }
    if (specific) map();

    if (frontOnly) {
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
    }
    XFlush(dpy_);
    return w;
}

// Frees the GL and X resources of w and of every descendant; descendants
// stay as dead records until the core destroys them too.
void X11Backend::releaseWindow(NativeWindow& w, bool destroyX) {
    if (keyboardGrab_ == &w) setKeyboardGrab(nullptr);
    for (NativeWindow* other : records_)
        if (other != &w && other->parent == &w && !other->dead) {
            releaseWindow(*other, false);  // the server destroys it with its parent
            other->dead = true;
        }
    if (w.context) {
        if (glXGetCurrentContext() == w.context) glXMakeContextCurrent(dpy_, None, None, nullptr);
        glXDestroyContext(dpy_, w.context);
        w.context = nullptr;
    }
    if (current_ == &w) current_ = nullptr;
    contextOrder_.erase(std::remove(contextOrder_.begin(), contextOrder_.end(), &w), contextOrder_.end());
    rememberSharedContext();
    if (w.xwin) {
        if (touch_) touch_->windowGone(w.xwin, w.id);
        windows_.erase(w.xwin);
        if (destroyX) XDestroyWindow(dpy_, w.xwin);
        w.xwin = 0;
    }
    if (w.colormap) {
        XFreeColormap(dpy_, w.colormap);
        w.colormap = 0;
    }
}

void X11Backend::destroyWindow(NativeWindow* w) {
    if (!w) return;
    auto it = std::find(records_.begin(), records_.end(), w);
    if (it == records_.end()) return;
    if (dpy_ && !w->dead) releaseWindow(*w, true);
    for (NativeWindow* other : records_)
        if (other->parent == w) other->parent = nullptr;
    records_.erase(std::find(records_.begin(), records_.end(), w));
    delete w;
    if (dpy_) XFlush(dpy_);
}

void X11Backend::setTitle(NativeWindow* w, const std::string& title) {
    if (!dpy_ || !w || !w->xwin || w->parent) return;
    setTextProperty(dpy_, w->xwin, XA_WM_NAME, atom("_NET_WM_NAME"), atom("UTF8_STRING"), title);
}

void X11Backend::setIconTitle(NativeWindow* w, const std::string& title) {
    if (!dpy_ || !w || !w->xwin || w->parent) return;
    setTextProperty(dpy_, w->xwin, XA_WM_ICON_NAME, atom("_NET_WM_ICON_NAME"), atom("UTF8_STRING"), title);
}

void X11Backend::moveWindow(NativeWindow* w, int x, int y) {
    if (!dpy_ || !w || !w->xwin) return;
    XMoveWindow(dpy_, w->xwin, x, y);
    XFlush(dpy_);  // on its way now, not after this turn's drawing
}

void X11Backend::resizeWindow(NativeWindow* w, int width, int height) {
    if (!dpy_ || !w || !w->xwin) return;
    XResizeWindow(dpy_, w->xwin, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
    XFlush(dpy_);
}

// The state a withdrawn window enters when it is next mapped.
static void setInitialState(Display* dpy, ::Window xwin, int state) {
    XWMHints* hints = XGetWMHints(dpy, xwin);
    if (!hints) hints = XAllocWMHints();
    if (!hints) return;
    hints->flags |= StateHint | InputHint;
    hints->input = True;
    hints->initial_state = state;
    XSetWMHints(dpy, xwin, hints);
    XFree(hints);
}

void X11Backend::showWindow(NativeWindow* w) {
    if (!dpy_ || !w || !w->xwin) return;
    if (!w->parent && !w->overrideRedirect && !w->mapRequested) setInitialState(dpy_, w->xwin, NormalState);
    w->mapRequested = true;
    if (w->overrideRedirect)
        XMapRaised(dpy_, w->xwin);
    else
        XMapWindow(dpy_, w->xwin);  // also brings an iconified window back
}

void X11Backend::hideWindow(NativeWindow* w) {
    if (!dpy_ || !w || !w->xwin) return;
    w->mapRequested = false;
    if (w->parent || w->overrideRedirect)
        XUnmapWindow(dpy_, w->xwin);
    else
        XWithdrawWindow(dpy_, w->xwin, screen_);  // tells the window manager too, even when iconic
}

void X11Backend::iconifyWindow(NativeWindow* w) {
    if (!dpy_ || !w || !w->xwin || w->parent) return;  // only top-level windows have icons
    if (w->overrideRedirect) {
        XUnmapWindow(dpy_, w->xwin);
        return;
    }
    // A window the window manager may not have taken on yet (just created,
    // or hidden) would miss the request; it reads the initial state instead.
    if (!w->mapped) setInitialState(dpy_, w->xwin, IconicState);
    if (!w->mapRequested) {
        XMapWindow(dpy_, w->xwin);
        w->mapRequested = true;
    } else {
        XIconifyWindow(dpy_, w->xwin, screen_);
    }
}

void X11Backend::raiseWindow(NativeWindow* w) {
    if (dpy_ && w && w->xwin) XRaiseWindow(dpy_, w->xwin);
}

void X11Backend::lowerWindow(NativeWindow* w) {
    if (dpy_ && w && w->xwin) XLowerWindow(dpy_, w->xwin);
}

void X11Backend::setNetWmState(NativeWindow& w, Atom state, bool on) {
    Atom wmState = atom("_NET_WM_STATE");
    // The window manager owns the property of a window it manages: ask it.
    // Between our map request and its MapNotify we cannot tell whether it
    // has read the property yet, so then we do both.
    if (w.mapRequested) sendClientMessage(root_, w.xwin, wmState, on ? 1 : 0, long(state), 0, 1, 0);
    if (w.mapped) return;
    // Not managed (yet): edit the property; the window manager reads it on map.
    std::vector<Atom> states = readNetWmState(w);
    states.erase(std::remove(states.begin(), states.end(), state), states.end());
    if (on) states.push_back(state);
    XChangeProperty(dpy_, w.xwin, wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
}

// A list of atoms, 32-bit: anything else is taken as no state at all.
std::vector<Atom> X11Backend::readNetWmState(NativeWindow& w) {
    std::vector<Atom> states;
    if (auto list = readProperty32(dpy_, w.xwin, atom("_NET_WM_STATE"), XA_ATOM, 0, 64))
        states.assign(list->begin(), list->end());
    return states;
}

// WM_STATE holds the state first (3: iconic), then the icon window.
bool X11Backend::readIconic(NativeWindow& w) {
    std::vector<Atom> states = readNetWmState(w);
    if (std::find(states.begin(), states.end(), atom("_NET_WM_STATE_HIDDEN")) != states.end()) return true;
    Atom wmState = atom("WM_STATE");
    auto state = readProperty32(dpy_, w.xwin, wmState, wmState, 1, 2);
    return state && (*state)[0] == IconicState;
}

void X11Backend::setFullScreen(NativeWindow* w, bool on) {
    if (!dpy_ || !w || !w->xwin || w->parent) return;
    refreshWmSupported();
    Atom fs = atom("_NET_WM_STATE_FULLSCREEN");
    // Through the window manager a repeated request is harmless, and our
    // notion of its state may lag behind; do what is asked.
    if (!w->overrideRedirect && wmSupports(fs) && !w->fullScreenByOverride) {
        if (on && !w->fullScreen) rememberNormalGeometry(*w);
        setNetWmState(*w, fs, on);
        w->fullScreen = on;
        XFlush(dpy_);
        return;
    }
    // No window manager help: an override-redirect window covering the screen.
    if (on == w->fullScreen) return;
    XSetWindowAttributes a{};
    if (on) {
        rememberNormalGeometry(*w);
        bool wasOverride = w->overrideRedirect;
        XUnmapWindow(dpy_, w->xwin);
        a.override_redirect = True;
        XChangeWindowAttributes(dpy_, w->xwin, CWOverrideRedirect, &a);
        XMoveResizeWindow(dpy_, w->xwin, 0, 0, unsigned(screenWidth()), unsigned(screenHeight()));
        XMapRaised(dpy_, w->xwin);
        {
            ErrorTrap trap(dpy_);
            XSetInputFocus(dpy_, w->xwin, RevertToParent, CurrentTime);
            trap.finish();
        }
        w->fullScreenByOverride = !wasOverride;
        w->overrideRedirect = true;
    } else {
        XUnmapWindow(dpy_, w->xwin);
        if (w->fullScreenByOverride) {
            a.override_redirect = False;
            XChangeWindowAttributes(dpy_, w->xwin, CWOverrideRedirect, &a);
            w->overrideRedirect = false;
        }
        XMoveResizeWindow(dpy_, w->xwin, w->savedX, w->savedY, unsigned(std::max(w->savedW, 1)),
                          unsigned(std::max(w->savedH, 1)));
        if (w->overrideRedirect)
            XMapRaised(dpy_, w->xwin);
        else
            XMapWindow(dpy_, w->xwin);
        w->fullScreenByOverride = false;
    }
    w->fullScreen = on;
    XFlush(dpy_);
}

// What leaving full screen restores, by whichever path it is left: the
// window manager that put the window in full screen may be gone by then.
// The place last reported is the one in step with the event stream; the
// server may already have the window at its full-screen place.
void X11Backend::rememberNormalGeometry(NativeWindow& w) {
    if (w.configureSent) {
        w.savedX = w.lastX;
        w.savedY = w.lastY;
    } else {
        windowPosition(&w, w.savedX, w.savedY);
    }
    w.savedW = w.width;
    w.savedH = w.height;
}

Cursor X11Backend::cursorFor(int shape) {
    auto it = cursors_.find(shape);
    if (it != cursors_.end()) return it->second;
    Cursor c = 0;
    if (shape == GLUT_CURSOR_NONE) {
        // An empty 1x1 bitmap: the pointer disappears over the window.
        static const char bits[1] = {0};
        Pixmap blank = XCreateBitmapFromData(dpy_, root_, bits, 1, 1);
        XColor black{};
        c = XCreatePixmapCursor(dpy_, blank, blank, &black, &black, 0, 0);
        XFreePixmap(dpy_, blank);
    } else {
        unsigned glyph;
        switch (shape) {
        case GLUT_CURSOR_RIGHT_ARROW: glyph = XC_right_ptr; break;
        case GLUT_CURSOR_LEFT_ARROW: glyph = XC_left_ptr; break;
        case GLUT_CURSOR_INFO: glyph = XC_hand1; break;
        case GLUT_CURSOR_DESTROY: glyph = XC_pirate; break;
        case GLUT_CURSOR_HELP: glyph = XC_question_arrow; break;
        case GLUT_CURSOR_CYCLE: glyph = XC_exchange; break;
        case GLUT_CURSOR_SPRAY: glyph = XC_spraycan; break;
        case GLUT_CURSOR_WAIT: glyph = XC_watch; break;
        case GLUT_CURSOR_TEXT: glyph = XC_xterm; break;
        case GLUT_CURSOR_CROSSHAIR: glyph = XC_crosshair; break;
        case GLUT_CURSOR_UP_DOWN: glyph = XC_sb_v_double_arrow; break;
        case GLUT_CURSOR_LEFT_RIGHT: glyph = XC_sb_h_double_arrow; break;
        case GLUT_CURSOR_TOP_SIDE: glyph = XC_top_side; break;
        case GLUT_CURSOR_BOTTOM_SIDE: glyph = XC_bottom_side; break;
        case GLUT_CURSOR_LEFT_SIDE: glyph = XC_left_side; break;
        case GLUT_CURSOR_RIGHT_SIDE: glyph = XC_right_side; break;
        case GLUT_CURSOR_TOP_LEFT_CORNER: glyph = XC_top_left_corner; break;
        case GLUT_CURSOR_TOP_RIGHT_CORNER: glyph = XC_top_right_corner; break;
        case GLUT_CURSOR_BOTTOM_RIGHT_CORNER: glyph = XC_bottom_right_corner; break;
        case GLUT_CURSOR_BOTTOM_LEFT_CORNER: glyph = XC_bottom_left_corner; break;
        case GLUT_CURSOR_FULL_CROSSHAIR: glyph = XC_crosshair; break;  // the cursor font has no full-screen one
        default: return 0;
        }
        c = XCreateFontCursor(dpy_, glyph);
    }
    cursors_[shape] = c;
    return c;
}

void X11Backend::setCursor(NativeWindow* w, int shape) {
    if (!dpy_ || !w || !w->xwin) return;
    w->glutCursor = shape;
    if (shape == GLUT_CURSOR_INHERIT) {
        XUndefineCursor(dpy_, w->xwin);  // the parent's cursor shows through
    } else if (Cursor c = cursorFor(shape)) {
        XDefineCursor(dpy_, w->xwin, c);
    } else {
        qw::warning("unknown cursor shape %d", shape);
        return;
    }
    XFlush(dpy_);
}

void X11Backend::warpPointer(NativeWindow* w, int x, int y) {
    if (!dpy_ || !w || !w->xwin) return;
    XWarpPointer(dpy_, None, w->xwin, 0, 0, 0, 0, x, y);
    XFlush(dpy_);
}

int X11Backend::windowUnderPointer() {
    if (!dpy_) return 0;
    int id = 0;
    ::Window at = root_;
    // Down the tree of windows holding the pointer; frames and other
    // clients' windows lie between ours, and may go at any time.
    ErrorTrap trap(dpy_);
    for (int depth = 0; at && depth < 64; ++depth) {
        ::Window rootRet = 0, child = 0;
        int rx, ry, wx, wy;
        unsigned mask;
        if (!XQueryPointer(dpy_, at, &rootRet, &child, &rx, &ry, &wx, &wy, &mask)) break;
        if (NativeWindow* w = findWindow(at)) id = w->id;
        at = child;
    }
    trap.finish();
    return id;
}

void X11Backend::windowPosition(NativeWindow* w, int& x, int& y) {
    x = y = 0;
    if (!dpy_ || !w || !w->xwin) return;
    if (w->parent) {
        ::Window rootRet;
        int gx, gy;
        unsigned gw, gh, border, depth;
        if (XGetGeometry(dpy_, w->xwin, &rootRet, &gx, &gy, &gw, &gh, &border, &depth)) {
            x = gx;
            y = gy;
        }
        return;
    }
    ::Window child;
    XTranslateCoordinates(dpy_, w->xwin, root_, 0, 0, &x, &y, &child);
}

// Any client may write the property: a side wider than the largest window
// is no frame, and would only overflow the position arithmetic.
void X11Backend::readFrameExtents(NativeWindow& w) {
    auto extents = readProperty32(dpy_, w.xwin, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4, 4);
    if (extents && std::all_of(extents->begin(), extents->end(),
                               [](unsigned long side) { return side <= static_cast<unsigned long>(kMaxWindowSide); })) {
        const std::vector<unsigned long>& v = *extents;
        w.extents = FrameExtents{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        w.haveExtents = true;
        // A decorated window's extents are the best guess for the next one.
        if (!w.fullScreen && !w.overrideRedirect && (v[0] || v[1] || v[2] || v[3])) {
            defaultExtents_ = w.extents;
            defaultExtentsKnown_ = true;
        }
    }
}

// Asks the window manager what frame a new normal window would get, using an
// unmapped scratch window; waits at most a fifth of a second. Events for
// other windows stay queued.
bool X11Backend::probeDefaultExtents() {
    if (defaultExtentsProbed_) return defaultExtentsKnown_;
    defaultExtentsProbed_ = true;
    refreshWmSupported();
    Atom request = atom("_NET_REQUEST_FRAME_EXTENTS");
    Atom extents = atom("_NET_FRAME_EXTENTS");
    if (!wmSupports(request)) return false;
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    ::Window probe = XCreateWindow(dpy_, root_, 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWEventMask, &a);
    sendClientMessage(root_, probe, request, 0, 0, 0, 0, 0);
    XFlush(dpy_);
    struct Match {
        ::Window w;
        Atom a;
    } match{probe, extents};
    auto pred = [](Display*, XEvent* e, XPointer arg) -> Bool {
        auto* m = reinterpret_cast<Match*>(arg);
        return e->type == PropertyNotify && e->xproperty.window == m->w && e->xproperty.atom == m->a;
    };
    const int64_t deadline = nowMs() + 200;
    XEvent ev;
    bool got = false;
    for (;;) {
        if (XCheckIfEvent(dpy_, &ev, pred, reinterpret_cast<XPointer>(&match))) {
            got = true;
            break;
        }
        int64_t left = deadline - nowMs();
        if (left <= 0) break;
        pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
        int r = poll(&pfd, 1, int(left));
        if (r < 0 && errno != EINTR) break;
        if (r > 0) XEventsQueued(dpy_, QueuedAfterReading);
    }
    if (got) {
        NativeWindow scratch;
        scratch.xwin = probe;
        readFrameExtents(scratch);
        if (scratch.haveExtents) {
            defaultExtents_ = scratch.extents;
            defaultExtentsKnown_ = true;
        }
    }
    XDestroyWindow(dpy_, probe);
    XFlush(dpy_);
    return defaultExtentsKnown_;
}

// Frame extents: the window manager's word when it has given one, else the
// extents last seen on any decorated window, else what the window manager
// answers for a scratch window, else 4 pixels of border and a 24 pixel
// caption, a common frame. Without any window manager, and for subwindows
// and override-redirect windows, there is no frame at all.
FrameExtents X11Backend::frameExtents(NativeWindow* w) {
    if (w) {
        if (w->parent || w->overrideRedirect || w->fullScreen) return FrameExtents{};
        if (w->haveExtents) return w->extents;
    }
    if (defaultExtentsKnown_ || !dpy_) return defaultExtents_;
    XWindowAttributes ra;
    if (XGetWindowAttributes(dpy_, root_, &ra) && !(ra.all_event_masks & SubstructureRedirectMask))
        return FrameExtents{};  // nobody would draw a frame
    probeDefaultExtents();
    return defaultExtents_;
}

}  // namespace qw::x11
