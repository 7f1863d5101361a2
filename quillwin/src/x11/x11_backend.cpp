// Connection, screen facts, atoms, error handling and global keyboard state.
#include "x11_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include "core/quote.h"
#include "core/report.h"
#include "x11_broken_pipe.h"
#include "x11_display_setup.h"
#include "x11_internal.h"
#include "x11_touch.h"
#include "x11_props.h"
#include "quillwin/quillwin.h"

namespace qw::x11 {

namespace {

// The atoms every program needs, interned together in one round trip.
const char* const kCommonAtoms[] = {
    "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_PING", "_NET_WM_PID", "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
};

void reportXError(Display* dpy, const XErrorEvent& e) {
    char text[256] = "";
    XGetErrorText(dpy, e.error_code, text, sizeof text);
    qw::warning("X error: %s (request %d.%d, resource 0x%lx)", text, e.request_code, e.minor_code, e.resourceid);
}

int onXError(Display* dpy, XErrorEvent* e) {
    if (trapTakes(*e)) return 0;
    // Another client may destroy one of our windows while requests for it
    // are on their way. Whether that is what happened is known only once
    // its DestroyNotify, read before this error, has been handled, so such
    // errors wait for the end of the current event drain.
    X11Backend* b = instance();
    if (b && b->isDrawableError(e->error_code) && b->popupWindowFailed(e->resourceid))
        return 0;
    if (b && b->isDrawableError(e->error_code) && b->findWindow(e->resourceid)) {
        b->deferError(*e);
        return 0;
    }
    reportXError(dpy, *e);
    return 0;
}

[[noreturn]] int onIOError(Display*) {
    // Xlib must never get control back: the error goes to the program's
    // handler (the default one exits), and exit follows if it returns.
    if (X11Backend* b = instance())
        b->connectionLost();
    qw::fatal("lost connection to the X server");
    std::exit(1);
}

}  // namespace

// A swap for a window that is already gone fails as GLX's own bad drawable
// (error 2 of the GLX protocol, counted from the extension's error base).
bool X11Backend::isDrawableError(int code) const {
    constexpr int kGlxBadDrawable = 2;
    return code == BadWindow || code == BadDrawable || (glxErrorBase_ >= 0 && code == glxErrorBase_ + kGlxBadDrawable);
}

void X11Backend::deferError(const XErrorEvent& e) { deferredErrors_.push_back(e); }

void X11Backend::reportDeferredErrors() {
    std::vector<XErrorEvent> errors;
    errors.swap(deferredErrors_);
    for (const XErrorEvent& e : errors)
        if (findWindow(e.resourceid))  // still ours and alive: a real fault
            reportXError(dpy_, e);
}

void installErrorHandlers() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onIOError);
}

X11Backend::X11Backend() = default;

X11Backend::~X11Backend() { close(); }

bool X11Backend::open(const std::string& displayName, bool synchronous, std::string& error) {
    if (dpy_) return true;
    installErrorHandlers();
    const char* name = displayName.empty() ? nullptr : displayName.c_str();
    dpy_ = XOpenDisplay(name);
    if (!dpy_) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        error = "cannot open display '" + qw::quoteText(shown ? shown : "") + "'";
        return false;
    }
    if (synchronous) XSynchronize(dpy_, True);
    watchConnectionForBrokenPipe(ConnectionNumber(dpy_));
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    displayName_ = DisplayString(dpy_);

    int glxError = 0, glxEvent = 0, glxMajor = 0, glxMinor = 0;
    if (!glXQueryExtension(dpy_, &glxError, &glxEvent) || !glXQueryVersion(dpy_, &glxMajor, &glxMinor) ||
        glxMajor < 1 || (glxMajor == 1 && glxMinor < 3)) {
        const char* shown = DisplayString(dpy_);
        error = "display '" + qw::quoteText(shown ? shown : "") + "' has no GLX 1.3 support";
        stopWatchingForBrokenPipe();
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
        return false;
    }
    glxErrorBase_ = glxError;

    // Detectable auto-repeat: the server then sends press, press, ..., release
    // for a held key instead of release/press pairs.
    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(dpy_, True, &supported) && supported;
    repeatChanged_ = false;

    // Each round trip here delays the first frame: the atoms go in one, and
    // the modifier map, the keyboard's repeat mode and the window manager's
    // list are read when first needed.
    std::vector<Atom> common(std::size(kCommonAtoms));
    if (XInternAtoms(dpy_, const_cast<char**>(kCommonAtoms), int(common.size()), False, common.data()))
        for (size_t i = 0; i < common.size(); ++i) atoms_.emplace(kCommonAtoms[i], common[i]);
    // Without XInput 2.2 there is no touch, and nothing to say about it.
    touch_ = std::make_unique<XInputTouch>(*this);
    if (!touch_->open()) touch_.reset();
    return true;
}

void X11Backend::connectionLost() {
    std::optional<DisplaySetup> setup = desktop_.take();
    const bool repeatOwed = repeatChanged_ && savedRepeatMode_ >= 0;
    if (setup || repeatOwed) {
        if (Display* fresh = XOpenDisplay(displayName_.c_str())) {
            std::string error;
            if (setup) restoreSetup(fresh, DefaultScreen(fresh), *setup, error);
            if (repeatOwed) restoreRepeat(fresh);
            XSync(fresh, False);
            XCloseDisplay(fresh);
        }
    }
    repeatChanged_ = false;
    keeper_.dismiss();
    // The dead Display stays allocated (kept, not leaked); with dpy_ null
    // every later call here is a no-op instead of a second trip into Xlib.
    lostDisplay_ = dpy_;
    dpy_ = nullptr;
    keyboardGrab_ = nullptr;
    current_ = nullptr;
}

void X11Backend::restoreRepeat(Display* dpy) const {
    XKeyboardControl kc;
    kc.auto_repeat_mode = savedRepeatMode_ == AutoRepeatModeOff ? AutoRepeatModeOff : AutoRepeatModeOn;
    XChangeKeyboardControl(dpy, KBAutoRepeatMode, &kc);
}

void X11Backend::close() {
    if (!dpy_) {
        // After a lost connection only our own records are left to free.
        while (!records_.empty()) destroyWindow(records_.front());
        return;
    }
    restoreVideoMode();
    keyboardGrab_ = nullptr;
    // Destroying a window releases its descendants' X and GL resources too;
    // their records go as well since nothing will ask for them after close.
    while (!records_.empty()) destroyWindow(records_.front());
    touch_.reset();
    restoreKeyRepeat();
    for (auto& [shape, c] : cursors_) XFreeCursor(dpy_, c);
    cursors_.clear();
    XSync(dpy_, False);
    keeper_.dismiss();
    stopWatchingForBrokenPipe();
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    root_ = 0;
    current_ = nullptr;
    shareContext_ = nullptr;
    contextOrder_.clear();
    atoms_.clear();
    modifierMasksKnown_ = false;
    wmSupported_.clear();
    popupConfig_ = nullptr;
    popupConfigChosen_ = false;
    foreign_ = nullptr;
}

void X11Backend::closeAtExit() {
    if (!dpy_) return;
    restoreVideoMode();
    restoreKeyRepeat();
    // A single-buffered window's drawing since the last display callback
    // (exit() from inside one, say) is still in the context. Its window may
    // be one another client has just destroyed: no error to report then.
    ErrorTrap trap(dpy_);
    if (glXGetCurrentContext()) glFlush();
    // Everything reaches the server before the process goes (the trap's
    // sync); the connection closes with the process. The display stays
    // open: exit handlers that run after this one may still talk to it.
    trap.finish();
    // Nothing is owed any more: the keeper need not restore it again.
    keeper_.dismiss();
}

void X11Backend::restoreKeyRepeat() {
    if (!repeatChanged_ || savedRepeatMode_ < 0) return;
    restoreRepeat(dpy_);
    repeatChanged_ = false;
}

int X11Backend::connectionFd() const { return dpy_ ? ConnectionNumber(dpy_) : -1; }

void X11Backend::flush() {
    if (dpy_) XFlush(dpy_);
}

int X11Backend::screenWidth() const { return dpy_ ? DisplayWidth(dpy_, screen_) : 0; }
int X11Backend::screenHeight() const { return dpy_ ? DisplayHeight(dpy_, screen_) : 0; }
int X11Backend::screenWidthMM() const { return dpy_ ? DisplayWidthMM(dpy_, screen_) : 0; }
int X11Backend::screenHeightMM() const { return dpy_ ? DisplayHeightMM(dpy_, screen_) : 0; }

Atom X11Backend::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    Atom a = XInternAtom(dpy_, name, False);
    atoms_.emplace(name, a);
    return a;
}

// The window manager may start after us or be replaced; the list is read
// again when a window is created.
void X11Backend::refreshWmSupported() {
    wmSupported_.clear();
    wmCheckWindow_ = 0;
    if (!dpy_) return;
    // A live EWMH window manager keeps a check window whose own property
    // points back at itself; without one, _NET_SUPPORTED may be stale.
    auto check = readProperty32(dpy_, root_, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1, 1);
    if (!check) return;
    ::Window checkWindow = (*check)[0];
    {
        ErrorTrap trap(dpy_);
        auto self = readProperty32(dpy_, checkWindow, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1, 1);
        bool ok = self && (*self)[0] == checkWindow;
        if (trap.finishAfterReply() != 0 || !ok) return;
    }
    wmCheckWindow_ = checkWindow;
    if (auto supported = readProperty32(dpy_, root_, atom("_NET_SUPPORTED"), XA_ATOM, 0, 4096))
        wmSupported_.assign(supported->begin(), supported->end());
}

bool X11Backend::wmSupports(Atom a) {
    for (Atom s : wmSupported_)
        if (s == a) return true;
    return false;
}

NativeWindow* X11Backend::findWindow(::Window xwin) const {
    auto it = windows_.find(xwin);
    return it == windows_.end() ? nullptr : it->second;
}

bool X11Backend::hasBufferedEvents() { return dpy_ && (QLength(dpy_) > 0 || !failedPopups_.empty()); }

void X11Backend::setGlobalKeyRepeat(int glutRepeatMode) {
    if (!dpy_) return;
    if (!repeatChanged_) {
        // "Default" is the state before our first change.
        XKeyboardState ks;
        XGetKeyboardControl(dpy_, &ks);
        savedRepeatMode_ = ks.global_auto_repeat;
        keeper_.owe(std::optional<bool>(savedRepeatMode_ != AutoRepeatModeOff), displayName_);
    }
    XKeyboardControl kc;
    switch (glutRepeatMode) {
    case GLUT_KEY_REPEAT_OFF: kc.auto_repeat_mode = AutoRepeatModeOff; break;
    case GLUT_KEY_REPEAT_ON: kc.auto_repeat_mode = AutoRepeatModeOn; break;
    default:
        // "Default" is the state the keyboard had before we changed it.
        kc.auto_repeat_mode = savedRepeatMode_ == AutoRepeatModeOff ? AutoRepeatModeOff : AutoRepeatModeOn;
        break;
    }
    XChangeKeyboardControl(dpy_, KBAutoRepeatMode, &kc);
    XFlush(dpy_);
    repeatChanged_ = true;
}

// Which of Mod1..Mod5 carry Alt and Super: read from the modifier map, with
// the usual Mod1 / Mod4 when the map names neither.
void X11Backend::refreshModifierMasks() {
    modifierMasksKnown_ = true;
    altMask_ = Mod1Mask;
    superMask_ = Mod4Mask;
    XModifierKeymap* map = XGetModifierMapping(dpy_);
    if (!map) return;
    unsigned alt = 0, super = 0;
    for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
            if (!code) continue;
            KeySym sym = XkbKeycodeToKeysym(dpy_, code, 0, 0);
            if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) alt |= 1u << mod;
            if (sym == XK_Super_L || sym == XK_Super_R) super |= 1u << mod;
        }
    }
    XFreeModifiermap(map);
    if (alt) altMask_ = alt;
    if (super) superMask_ = super;
}

int X11Backend::glutModifiers(unsigned state) {
    // Alt and Super live on Mod1..Mod5: with none of them down, which is
    // which does not matter yet.
    const unsigned anyMod = Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    if (!modifierMasksKnown_ && (state & anyMod)) refreshModifierMasks();
    int m = 0;
    if (state & ShiftMask) m |= GLUT_ACTIVE_SHIFT;
    if (state & ControlMask) m |= GLUT_ACTIVE_CTRL;
    if (state & altMask_) m |= GLUT_ACTIVE_ALT;
    if (state & superMask_) m |= GLUT_ACTIVE_SUPER;
    return m;
}

ContextSaver::ContextSaver()
    : dpy_(glXGetCurrentDisplay()), draw_(glXGetCurrentDrawable()), read_(glXGetCurrentReadDrawable()),
      ctx_(glXGetCurrentContext()) {}

ContextSaver::~ContextSaver() {
    if (ctx_ && dpy_) {
        glXMakeContextCurrent(dpy_, draw_, read_, ctx_);
    } else if (X11Backend* b = instance(); b && b->display()) {
        glXMakeContextCurrent(b->display(), 0, 0, nullptr);
    }
}

}  // namespace qw::x11
