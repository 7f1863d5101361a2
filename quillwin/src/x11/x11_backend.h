// The Xlib + GLX backend. Besides implementing qw::Backend it offers a few
// hooks for the other X11 parts of the toolkit (pop-up menus): the display,
// a pixel format and context for override-redirect pop-ups, the X window of
// a NativeWindow, and a first look at every X event.
//
// Include the core headers (event.h, backend.h, state.h) BEFORE this one:
// Xlib defines macros named Expose, FocusIn, FocusOut, None, Bool, Status...
// This header removes the three that collide with qw::EventType names; use
// qw::x11::kExpose, kFocusIn and kFocusOut for the X event type numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend.h"
#include "core/event.h"
#include "core/video_mode.h"
#include "x11_restore_keeper.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw::x11 {
constexpr int kExpose = Expose;
constexpr int kFocusIn = FocusIn;
constexpr int kFocusOut = FocusOut;
}  // namespace qw::x11
#undef Expose
#undef FocusIn
#undef FocusOut

namespace qw {

// One toolkit window: an X window with its own GLX drawable and context.
struct NativeWindow {
    int id = 0;                     // toolkit id carried on Events
    uint64_t serial = 0;            // and the serial that tells this holder of the id from others
    NativeWindow* parent = nullptr; // null for a top-level window
    ::Window xwin = 0;
    GLXContext context = nullptr;
    GLXFBConfig config = nullptr;
    Colormap colormap = 0;
    int visualDepth = 0;
    bool doubleBuffer = false;
    bool colorIndex = false;
    bool direct = false;
    int glMajor = 1, glMinor = 0;   // version of the context actually made
    bool coreProfile = false;

    bool overrideRedirect = false;  // game mode or the no-window-manager full screen
    bool mapped = false;            // MapNotify seen and no UnmapNotify since
    bool mapRequested = false;      // we asked for the window to be shown
    bool fullScreen = false;
    bool iconic = false;            // WM_STATE or _NET_WM_STATE says iconic
    bool fullScreenByOverride = false;  // full screen done without the window manager
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;  // geometry before full screen

    FrameExtents extents;           // last _NET_FRAME_EXTENTS
    bool haveExtents = false;

    // Last Configure reported, to drop repeats of the same geometry.
    bool configureSent = false;
    int lastX = 0, lastY = 0, lastW = 0, lastH = 0;
    int width = 0, height = 0;      // last known size
    bool oversize = false;          // the X window is larger than the renderer can draw: no context bound
    ::Window xparent = 0;           // the X parent: the root, a frame, or our parent's window
    int inParentX = 0, inParentY = 0;  // place in xparent, from the last real ConfigureNotify

    int glutCursor = 0;
    bool dead = false;              // X window gone with a destroyed ancestor
};

namespace x11 {

struct Point {
    int x = 0, y = 0;
};

// An override-redirect pop-up surface with its own GL context (for menus).
struct PopupSurface {
    ::Window window = 0;
    GLXContext context = nullptr;
    Colormap colormap = 0;
    bool doubleBuffer = false;
};

// Saves the current GLX context and drawable and puts them back on
// destruction, so pop-up drawing leaves the program's context as it was.
class ContextSaver {
public:
    ContextSaver();
    ~ContextSaver();
    ContextSaver(const ContextSaver&) = delete;
    ContextSaver& operator=(const ContextSaver&) = delete;

private:
    Display* dpy_;
    GLXDrawable draw_, read_;
    GLXContext ctx_;
};

using ForeignEventHandler = std::function<bool(XEvent&, std::vector<qw::Event>&)>;

class XInputTouch;  // x11_touch.h

class X11Backend final : public qw::Backend {
public:
    X11Backend();
    ~X11Backend() override;

    // --- qw::Backend ---
    bool open(const std::string& displayName, bool synchronous, std::string& error) override;
    void close() override;
    void closeAtExit() override;
    int connectionFd() const override;
    void flush() override;

    int screenWidth() const override;
    int screenHeight() const override;
    int screenWidthMM() const override;
    int screenHeightMM() const override;
    bool formatPossible(const PixelFormatRequest& format) override;

    NativeWindow* createWindow(const WindowRequest& request, std::string& error) override;
    void destroyWindow(NativeWindow* window) override;
    bool makeCurrent(NativeWindow* window) override;
    void swapBuffers(NativeWindow* window) override;
    void setTitle(NativeWindow* window, const std::string& title) override;
    void setIconTitle(NativeWindow* window, const std::string& title) override;
    void moveWindow(NativeWindow* window, int x, int y) override;
    void resizeWindow(NativeWindow* window, int width, int height) override;
    void showWindow(NativeWindow* window) override;
    void hideWindow(NativeWindow* window) override;
    void iconifyWindow(NativeWindow* window) override;
    void raiseWindow(NativeWindow* window) override;
    void lowerWindow(NativeWindow* window) override;
    void setFullScreen(NativeWindow* window, bool on) override;
    bool isFullScreen(NativeWindow* window) override { return window && window->fullScreen; }
    void setCursor(NativeWindow* window, int glutCursor) override;
    void warpPointer(NativeWindow* window, int x, int y) override;
    void selectTouch(NativeWindow* window, bool on) override;  // x11_touch.cpp
    int windowUnderPointer() override;

    FramebufferInfo framebufferInfo(NativeWindow* window) override;
    FrameExtents frameExtents(NativeWindow* window) override;
    void windowPosition(NativeWindow* window, int& x, int& y) override;
    void* contextHandle(NativeWindow* window) override;
    bool directRendering(NativeWindow* window) override;

    void pendingEvents(std::vector<Event>& out) override;
    bool hasBufferedEvents() override;
    void setGlobalKeyRepeat(int glutRepeatMode) override;
    void injectInput(const SyntheticInput& input) override;  // x11_synthetic_input.cpp
    bool saveScreenshot(const std::string& path, std::string& error) override;  // x11_screenshot.cpp

    void (*procAddress(const char* name))() override;
    bool extensionSupported(const char* name) override;

    // x11_randr.cpp
    bool videoModes(ModeChoice& out, std::string& why) override;
    bool switchVideoMode(unsigned long mode, std::string& error) override;
    void restoreVideoMode() override;
    bool videoModeSwitched() const override { return desktop_.holding(); }
    void gameModeArea(int& x, int& y, int& width, int& height) override;
    int screenDepth() const override;
    void setKeyboardGrab(NativeWindow* window) override;
    // Takes the keyboard again for the game window, if there is one, it is
    // viewable and no pop-up menu holds the keyboard.
    void regrabKeyboard();
    // A pop-up menu grabbed the keyboard (true) or let it go (false, and the
    // game window takes it back).
    void setMenuHoldsKeyboard(bool holds) {
        menuHoldsKeyboard_ = holds;
        if (!holds) regrabKeyboard();
    }
    // From the I/O error handler: puts the desktop's video mode and key
    // repeat back over a new connection to the same display, since the old
    // one is dead, and forgets the old one so that nothing (exit handlers
    // included) uses it again.
    void connectionLost();

    // --- hooks for the other X11 parts (menus) ---
    Display* display() const { return dpy_; }
    int screen() const { return screen_; }
    ::Window rootWindow() const { return root_; }
    ::Window xwindow(NativeWindow* w) const { return w ? w->xwin : 0; }
    // The toolkit window owning an X window, or null.
    NativeWindow* findWindow(::Window xwin) const;
    // Errors that name a window another client may have destroyed under us.
    bool isDrawableError(int code) const;
    // BadWindow / BadDrawable errors naming one of our windows wait until the
    // end of the event drain: if the window's DestroyNotify from another
    // client came with them, they are expected and dropped.
    void deferError(const XErrorEvent& e);
    void reportDeferredErrors();
    // Server time of the last event seen (for grabs), CurrentTime if none.
    Time lastEventTime() const { return lastTime_; }
    // A button pressed in a window that takes touches holds an XInput grab;
    // call before a core pointer grab, which could not take over from it.
    void releaseXInputPressGrab();  // x11_touch.cpp
    // Every X event is offered here first; returning true consumes it (the
    // handler may append Events). Pass an empty function to remove it.
    void setForeignEventHandler(ForeignEventHandler handler) { foreign_ = std::move(handler); }

    // RGBA double-buffered (single if the server has no double) config with
    // no depth buffer, for pop-ups; null if there is none.
    GLXFBConfig popupConfig();
    // A GL context for the pop-up config, sharing with no other context.
    GLXContext createPopupContext();
    // An unmapped override-redirect, save-under window of the pop-up config,
    // selecting exposure, button, motion, crossing and key events, with its
    // own context. Returns a surface with window 0 on failure.
    PopupSurface createPopupSurface(int x, int y, int width, int height);
    // `windowGone`: another client destroyed its window; only our side is freed.
    void destroyPopupSurface(PopupSurface& surface, bool windowGone = false);
    // From the error handler: true when the error names one of our pop-up
    // windows, living or lost. An error on a living one means another client
    // destroyed it; the menu hears of that at the end of the event drain as
    // a DestroyNotify, and the error is not reported.
    bool popupWindowFailed(::Window w);
    // Makes the surface current (save the program's context with a
    // ContextSaver first).
    bool makePopupCurrent(const PopupSurface& surface);

    // Atom cache.
    Atom atom(const char* name);
    bool wmSupports(Atom a);  // listed in the window manager's _NET_SUPPORTED

    // Current context bookkeeping (used by ContextSaver).
    NativeWindow* currentWindow() const { return current_; }

private:
    friend class ContextSaver;

    // Sets the server's key auto-repeat to what it was before our first change.
    void restoreRepeat(Display* dpy) const;

    // x11_context.cpp
    GLXFBConfig chooseConfig(const PixelFormatRequest& format, std::string& error);
    bool createContext(NativeWindow& w, const ContextRequest& request, std::string& error);
    void rememberSharedContext();
    void readContextVersion(NativeWindow& w);

    // x11_window.cpp
    void setWmProperties(NativeWindow& w, const WindowRequest& request);
    void setSizeHints(NativeWindow& w, int x, int y, int width, int height, bool positioned);
    void setNetWmState(NativeWindow& w, Atom state, bool on);
    void readFrameExtents(NativeWindow& w);
    void rememberNormalGeometry(NativeWindow& w);
    // The window manager's marks on a top-level window, read with checks.
    bool readIconic(NativeWindow& w);
    std::vector<Atom> readNetWmState(NativeWindow& w);
    Cursor cursorFor(int glutCursor);
    void refreshWmSupported();
    bool probeDefaultExtents();
    void releaseWindow(NativeWindow& w, bool destroyX);
    void sendClientMessage(::Window target, ::Window about, Atom type, long a, long b, long c, long d,
                           long e);

    // x11_events.cpp
    void translate(XEvent& ev, std::vector<Event>& out);
    void translateKey(XEvent& ev, NativeWindow& w, std::vector<Event>& out);
    void translateButton(XEvent& ev, NativeWindow& w, std::vector<Event>& out);
    void emitConfigure(NativeWindow& w, int x, int y, int width, int height, std::vector<Event>& out);
    void emitTopLevelConfigure(NativeWindow& w, int width, int height, std::optional<Point> place,
                               std::vector<Event>& out);
    std::optional<Point> configurePlace(NativeWindow& w, const XConfigureEvent& c);
    void limitRealSize(NativeWindow& w, int width, int height, std::vector<Event>& out);
    void refreshModifierMasks();
    int glutModifiers(unsigned state);

    // x11_gl.cpp
    bool contextHasExtension(const char* name);

    Display* dpy_ = nullptr;
    Display* lostDisplay_ = nullptr;  // after connectionLost: never used again
    int screen_ = 0;
    ::Window root_ = 0;
    std::map<::Window, NativeWindow*> windows_;  // live X windows
    std::vector<XErrorEvent> deferredErrors_;    // see deferError
    int glxErrorBase_ = -1;
    std::vector<NativeWindow*> records_;          // every record not yet destroyed by the core
    NativeWindow* current_ = nullptr;
    GLXContext shareContext_ = nullptr;   // any living context of the share group
    std::vector<NativeWindow*> contextOrder_;  // windows in context creation order

    std::map<std::string, Atom> atoms_;
    std::vector<Atom> wmSupported_;
    ::Window wmCheckWindow_ = 0;

    std::map<int, Cursor> cursors_;
    ForeignEventHandler foreign_;
    Time lastTime_ = CurrentTime;

    bool detectableRepeat_ = false;
    unsigned char keysDown_[32] = {};     // keycodes known to be down
    bool pendingRepeatPress_ = false;     // next press pairs with a repeat release
    unsigned altMask_ = Mod1Mask, superMask_ = Mod4Mask;
    bool modifierMasksKnown_ = false;     // read on the first event that needs them

    int savedRepeatMode_ = -1;            // AutoRepeatModeOn/Off before our first change
    bool repeatChanged_ = false;
    void restoreKeyRepeat();              // the server's setting before our first change

    FrameExtents defaultExtents_ = kGuessedFrameExtents;
    bool defaultExtentsKnown_ = false;
    bool defaultExtentsProbed_ = false;

    std::vector<::Window> popupWindows_;  // pop-up windows we created and still hold
    std::vector<::Window> lostPopups_;    // the latest ones another client destroyed
    std::vector<::Window> failedPopups_;  // living ones an error named, for the menu
    GLXFBConfig popupConfig_ = nullptr;
    bool popupConfigChosen_ = false;

    std::unique_ptr<XInputTouch> touch_;  // null without XInput 2.2
    std::string displayName_;             // as connected, for a fresh connection
    DesktopKeeper desktop_;               // setup before the first mode switch
    RestoreKeeper keeper_;                // puts back what the process still owes when it is gone
    NativeWindow* keyboardGrab_ = nullptr;
    bool keyboardGrabbed_ = false;        // our last grab for it succeeded
    bool menuHoldsKeyboard_ = false;
};

// The backend instance when it is the X11 one (it always is here), else null.
X11Backend* instance();

}  // namespace x11
}  // namespace qw
