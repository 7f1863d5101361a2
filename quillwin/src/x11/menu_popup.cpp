/*
 * Puts menu levels on screen as X windows and feeds X events to the cascade that runs the menu.
 * The constructor hooks handleEvent into the backend; it sorts out key events first, then passes
 * exposures, pointer and key events to cascade_ while a menu is open, and the cascade adds what
 * the program should hear to out. In the other direction the cascade asks its host here for
 * surfaces, grabs and the pointer. Surfaces enter themselves in the owner's surfaces_, which is
 * how an event's window is matched to a level.
 */
#include "core/event.h"
#include "core/menu_model.h"
#include "core/report.h"
#include "core/state.h"
#include "menu_popup.h"
#include "platform/backend_makers.h"

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>

namespace qw {

// Null when there is no X11 backend or its display is not open. The popup keeps a reference to the
// backend, which therefore has to outlive it.
std::unique_ptr<MenuPopup> makeX11MenuPopup() {
    x11::X11Backend* b = x11::instance();
    if (!b || !b->display())
        return nullptr;
    return std::make_unique<x11::X11MenuPopup>(*b);
}

namespace x11 {

// One menu level on screen: an override-redirect window and its GL context.
class X11PopupSurface final : public menus::PopupSurface {
public:
    // The owner's list holds plain pointers, so a surface must stay at one address from here until
    // its destructor takes it out again.
    X11PopupSurface(X11MenuPopup& owner, const x11::PopupSurface& native) : owner_(owner), native_(native) {
        owner_.surfaces_.push_back(this);
        Display* dpy = owner_.backend_.display();
        XStoreName(dpy, native_.window, kPopupTitle);
        Atom type = owner_.backend_.atom("_NET_WM_WINDOW_TYPE");
        Atom popupMenu = owner_.backend_.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        // Xlib reads format 32 data as an array of longs, which is what an Atom is; the count is
        // in elements, not bytes.
        XChangeProperty(dpy, native_.window, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&popupMenu), 1);
    }

    ~X11PopupSurface() override {
        // Out of the list first, so surfaceOf can no longer find a surface that is being torn
        // down.
        std::erase(owner_.surfaces_, this);
        Display* dpy = owner_.backend_.display();
        if (dpy && native_.window)
            XSelectInput(dpy, native_.window, NoEventMask);  // no DestroyNotify for the backend
        owner_.backend_.destroyPopupSurface(native_);
    }

    ::Window window() const { return native_.window; }

    // Another client destroyed the window: only our side is freed.
    void lose() { owner_.backend_.destroyPopupSurface(native_, true); }

    void place(int x, int y, int width, int height) override {
        XMoveResizeWindow(owner_.backend_.display(), native_.window, x, y, unsigned(width), unsigned(height));
    }

    void show() override { XMapRaised(owner_.backend_.display(), native_.window); }

    void setLabels(const std::string& labels) override {
        X11Backend& b = owner_.backend_;
        XChangeProperty(b.display(), native_.window, b.atom(kPopupLabelsProperty), b.atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(labels.data()), int(labels.size()));
    }

    void invalidate() override {
        // An exposure of the whole window: painted when the loop next reads
        // events, never in the middle of the program's own callback.
        XClearArea(owner_.backend_.display(), native_.window, 0, 0, 0, 0, True);
    }

    void present(const menus::MenuImage& image) override {
        ContextSaver saver;
        if (!owner_.backend_.makePopupCurrent(native_))
            return;
        // GL's rows run bottom to top.
        size_t stride = size_t(image.width) * 4;
        // The buffer is a member so that repeated paints of the same size need no new allocation.
        flipped_.resize(image.rgba.size());
        // With a height of 3, image row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        for (int row = 0; row < image.height; ++row)
            std::copy_n(&image.rgba[size_t(row) * stride], stride,
                        &flipped_[size_t(image.height - 1 - row) * stride]);
        glViewport(0, 0, image.width, image.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left, so the raster position 0, 0 is
        // the window's corner and the image fills upwards from it.
        glOrtho(0, image.width, 0, image.height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glRasterPos2i(0, 0);
        glDrawPixels(image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped_.data());
        // A swap flushes GL by itself; a single-buffered window needs the flush for the drawing to
        // reach the screen.
        if (native_.doubleBuffer)
            glXSwapBuffers(owner_.backend_.display(), native_.window);
        else
            glFlush();
    }

private:
    X11MenuPopup& owner_;
    x11::PopupSurface native_;
    std::vector<uint8_t> flipped_;
};

// Base classes are built before members, so cascade_ is not constructed yet when it is handed
// over: the base may keep a reference but must not use it during construction.
X11MenuPopup::X11MenuPopup(X11Backend& backend) : CascadePopup(cascade_), backend_(backend) {
    backend_.setForeignEventHandler(
        [this](XEvent& ev, std::vector<Event>& out) { return handleEvent(ev, out); });
}

// The cascade is closed here, while its calls to the host still reach this class. The hook
// captures this, so it has to be emptied before the object goes, or the backend would call into a
// dead popup.
X11MenuPopup::~X11MenuPopup() {
    cascade_.close();
    if (backend_.display())
        backend_.setForeignEventHandler({});
}

// The caller owns the result; null when the backend could make no window.
std::unique_ptr<menus::PopupSurface> X11MenuPopup::createSurface(int x, int y, int width, int height) {
    x11::PopupSurface native = backend_.createPopupSurface(x, y, width, height);
    if (!native.window)
        return nullptr;
    return std::make_unique<X11PopupSurface>(*this, native);
}

bool X11MenuPopup::windowOrigin(NativeWindow* window, int& x, int& y) {
    Display* dpy = backend_.display();
    ::Window xwin = backend_.xwindow(window);
    if (!dpy || !xwin)
        return false;
    ::Window child = 0;
    // Translating the window's own 0, 0 to the root gives its place on the screen, however deeply
    // it is nested in a window manager's frames.
    XTranslateCoordinates(dpy, xwin, backend_.rootWindow(), 0, 0, &x, &y, &child);
    return true;
}

// The surface must be one createSurface made, as the cast is unchecked, and already shown, since X
// refuses a grab on a window that is not viewable. With owner_events False, pointer events are
// reported on the grab window even over the program's windows. False means the pointer was not
// grabbed and the keyboard was not tried.
bool X11MenuPopup::grab(menus::PopupSurface& surface) {
    Display* dpy = backend_.display();
    ::Window grabWindow = static_cast<X11PopupSurface&>(surface).window();
    constexpr unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    backend_.releaseXInputPressGrab();
    if (XGrabPointer(dpy, grabWindow, False, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) !=
        GrabSuccess)
        return false;
    // Without the keyboard Escape cannot close the menu, but the pointer
    // still can; a failed keyboard grab is no reason to refuse the menu.
    XGrabKeyboard(dpy, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    backend_.setMenuHoldsKeyboard(true);
    return true;
}

void X11MenuPopup::ungrab() {
    Display* dpy = backend_.display();
    if (!dpy)
        return;
    XUngrabPointer(dpy, CurrentTime);
    XUngrabKeyboard(dpy, CurrentTime);
    backend_.setMenuHoldsKeyboard(false);  // game mode takes it back
}

// Bit n - 1 of buttons stands for button n: with buttons 1 and 3 down, state holds 0x500 and
// buttons becomes 5. False when the pointer is on another screen, although the outputs are filled
// in then too.
bool X11MenuPopup::queryPointer(int& x, int& y, unsigned& buttons) {
    Display* dpy = backend_.display();
    if (!dpy)
        return false;
    ::Window r = 0, c = 0;
    int wx = 0, wy = 0;
    unsigned state = 0;
    bool same = XQueryPointer(dpy, backend_.rootWindow(), &r, &c, &x, &y, &wx, &wy, &state);
    buttons = 0;
    for (unsigned n = 1; n <= 5; ++n)
        if (state & (Button1Mask << (n - 1)))
            buttons |= 1u << (n - 1);
    return same;
}

void X11MenuPopup::flush() {
    if (Display* dpy = backend_.display())
        XFlush(dpy);
}

X11PopupSurface* X11MenuPopup::surfaceOf(::Window w) const {
    for (X11PopupSurface* s : surfaces_)
        if (s->window() == w)
            return s;
    return nullptr;
}

bool X11MenuPopup::takesKeyEvent(const XKeyEvent& key, bool press) {
    if (press)
        return heldKeys_.takePress(key.keycode, cascade_.isOpen());
    // Without detectable repeat a held key repeats as a release and a press
    // with one time stamp; the key is still down then.
    bool stillDown = false;
    Display* dpy = backend_.display();
    // XPeekEvent blocks on an empty queue, so the count is asked first; QueuedAfterReading also
    // picks up what has already arrived on the connection. A release at 9000 followed by a press
    // of the same key at 9000 is a repeat, while a press at 9040 is a new one.
    if (heldKeys_.has(key.keycode) && dpy && XEventsQueued(dpy, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(dpy, &next);
        stillDown = next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time;
    }
    return heldKeys_.takeRelease(key.keycode, cascade_.isOpen(), stillDown);
}

// The order matters: held keys are brought up to date and key events sorted before the open test,
// because a key taken by the menu can outlast it.
bool X11MenuPopup::handleEvent(XEvent& ev, std::vector<Event>& out) {
    if (ev.type == KeymapNotify) {
        // Focus came back: a taken key released elsewhere meanwhile is free again.
        heldKeys_.keepDown(ev.xkeymap.key_vector);
        return false;
    }
    if ((ev.type == KeyPress || ev.type == KeyRelease) && !takesKeyEvent(ev.xkey, ev.type == KeyPress))
        return false;
    // With the menu closed, a key event gets this far only if takesKeyEvent claimed it, such as
    // the release of the Escape that closed the menu; it is swallowed, and other events go on to
    // the backend.
    if (!cascade_.isOpen())
        return ev.type == KeyPress || ev.type == KeyRelease;
    X11PopupSurface* own = surfaceOf(ev.xany.window);
    switch (ev.type) {
    case kExpose:
        // X sends exposures in a series counting down to 0. A paint covers the whole window, so
        // one at the end is enough.
        if (own && ev.xexpose.count == 0)
            cascade_.paint(*own);
        return own != nullptr;
    case MotionNotify:
        // Under the grab every pointer event comes here; one that reached a
        // program window before the grab took over is the menu's too.
        cascade_.pointerMoved(ev.xmotion.x_root, ev.xmotion.y_root);
        return true;
    case ButtonPress:
        // Root coordinates are used throughout, since the levels are separate windows and the
        // event may be reported on any of them.
        cascade_.buttonPressed(ev.xbutton.button, ev.xbutton.x_root, ev.xbutton.y_root, out);
        return true;
    case ButtonRelease:
        cascade_.buttonReleased(ev.xbutton.button, ev.xbutton.x_root, ev.xbutton.y_root, out);
        return true;
    case KeyPress: {
        // Column 0 is the keysym without Shift, so modifiers do not change which key is
        // recognised.
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        menus::MenuKey key = sym == XK_Escape                       ? menus::MenuKey::Escape
                             : sym == XK_Return || sym == XK_KP_Enter ? menus::MenuKey::Enter
                                                                      : menus::MenuKey::Other;
        cascade_.keyPressed(key, ev.xkey.x_root, ev.xkey.y_root, out);
        return true;
    }
    case KeyRelease:
        return true;
    case DestroyNotify: {
        // Another client destroyed one of the pop-ups (ours never report):
        // the whole menu closes as if cancelled.
        X11PopupSurface* gone = surfaceOf(ev.xdestroywindow.window);
        // xany.window is where the event was reported, xdestroywindow.window what was destroyed;
        // the two differ when a parent gets the report.
        if (!gone)
            return own != nullptr;
        // The native side is released first, as gone must not be used once the cascade has been
        // told to close.
        gone->lose();
        cascade_.surfaceLost(out);
        return true;
    }
    default:
        return own != nullptr;
    }
}

}  // namespace x11
}  // namespace qw
