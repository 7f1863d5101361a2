// The Wayland backend: a native client of the compositor. Top-level windows
// are xdg_toplevels, subwindows desynchronised wl_subsurfaces cropped to
// their ancestors; GL through EGL on the Wayland platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <wayland-client.h>

#include "core/backend.h"
#include "core/stream_keys.h"
#include "surface_view.h"
#include "wayland_keyboard.h"
#include "wayland_menu_hooks.h"
#include "wayland_touch.h"

struct wl_egl_window;
struct wl_cursor_theme;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct libdecor;
struct libdecor_frame;

namespace qw::wayland {

// Bounds on what the compositor may make us keep.
constexpr size_t kMaxOutputs = 16;
constexpr int kMaxOutputSide = 16384;

// libdecor's context, where the compositor draws no decorations itself;
// null when libdecor cannot start (wayland_toplevel.cpp).
libdecor* startLibdecor(wl_display* display);
void stopLibdecor(libdecor* context);

// One toolkit window: a wl_surface with its role, EGL window and context.
struct WaylandWindow {
    int id = 0;
    uint64_t serial = 0;
    WaylandWindow* parent = nullptr;
    std::vector<WaylandWindow*> children;  // bottom to top

    wl_surface* surface = nullptr;
    // Top-level role (while shown); subwindow role (while shown).
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;

    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    bool doubleBuffer = false;

    int x = 0, y = 0;           // subwindow: in the parent
    int width = 1, height = 1;  // the size drawn
    int bufferWidth = 0, bufferHeight = 0;  // of the last frame presented (0: none yet)
    std::string title;
    bool shown = false;         // asked to be shown
    bool configured = false;    // the role's first configure is acknowledged
    bool fullScreen = false;    // as the compositor last said, or as asked until it answers
    bool fullScreenConfigured = false;          // as the compositor last said
    int windowedWidth = 0, windowedHeight = 0;  // the size before full screen
    bool leavingFullScreen = false;  // asked to, and the compositor has not said so yet
    bool activated = false;
    bool gameMode = false;      // drawn at the video mode's size, shown at the output's
    int shownWidth = 0, shownHeight = 0;  // game mode: the size the compositor gave
    int cursor = 0;             // GLUT cursor shape
    SurfaceView view;           // surface positions to the program's

    wl_callback* frameCallback = nullptr;  // the last frame's "done" not yet come
    int64_t frameAskedMs = 0;
    bool presentPending = false;  // single-buffered: drawn since the frame in flight
};

inline WaylandWindow* asWayland(NativeWindow* n) { return reinterpret_cast<WaylandWindow*>(n); }
inline NativeWindow* asNative(WaylandWindow* w) { return reinterpret_cast<NativeWindow*>(w); }

// The compositor's outputs: the first one stands for the screen.
struct WaylandOutput {
    wl_output* output = nullptr;
    uint32_t name = 0;
    int width = 0, height = 0;          // current mode
    int refreshMilliHz = 0;
    int widthMM = 0, heightMM = 0;
};

class WaylandBackend final : public Backend {
public:
    WaylandBackend() = default;
    ~WaylandBackend() override;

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
    void displayDone(NativeWindow* window) override;
    bool readyToDraw(NativeWindow* window) override;
    void setTitle(NativeWindow* window, const std::string& title) override;
    void setIconTitle(NativeWindow*, const std::string&) override {}  // Wayland has no icon titles
    void moveWindow(NativeWindow* window, int x, int y) override;
    void resizeWindow(NativeWindow* window, int width, int height) override;
    void showWindow(NativeWindow* window) override;
    void hideWindow(NativeWindow* window) override;
    void iconifyWindow(NativeWindow* window) override;
    void raiseWindow(NativeWindow* window) override;
    void lowerWindow(NativeWindow* window) override;
    void setFullScreen(NativeWindow* window, bool on) override;
    bool isFullScreen(NativeWindow* window) override { return window && asWayland(window)->fullScreen; }
    void setCursor(NativeWindow* window, int glutCursor) override;
    void warpPointer(NativeWindow* window, int x, int y) override;
    void selectTouch(NativeWindow*, bool) override {}
    int windowUnderPointer() override;
    bool topLevelPositionsKnown() const override { return false; }

    FramebufferInfo framebufferInfo(NativeWindow* window) override;
    FrameExtents frameExtents(NativeWindow*) override { return {}; }
    void windowPosition(NativeWindow* window, int& x, int& y) override;
    void* contextHandle(NativeWindow* window) override { return window ? asWayland(window)->context : nullptr; }
    bool directRendering(NativeWindow*) override { return true; }

    void pendingEvents(std::vector<Event>& out) override;
    bool hasBufferedEvents() override;
    void setGlobalKeyRepeat(int mode) override;
    void injectInput(const SyntheticInput& input) override;
    bool saveScreenshot(const std::string& path, std::string& error) override;

    bool videoModes(ModeChoice& out, std::string& why) override;
    bool switchVideoMode(unsigned long mode, std::string& error) override;
    void restoreVideoMode() override;
    bool videoModeSwitched() const override { return modeSwitched_; }
    void gameModeArea(int& x, int& y, int& width, int& height) override;
    int screenDepth() const override { return 24; }
    void setKeyboardGrab(NativeWindow*) override {}  // the compositor gives the focused window the keys

    void (*procAddress(const char* name))() override;
    bool extensionSupported(const char* name) override;

    // --- for the listeners (C callbacks) ---
    void addGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void removeGlobal(uint32_t name);
    WaylandOutput* findOutput(wl_output* output);
    void seatCapabilities(uint32_t caps);
    void toplevelConfigure(WaylandWindow& w, int width, int height, bool fullScreen, bool activated,
                           bool sizeBinds);
    // The end of a configure sequence, acknowledged.
    void configureDone(WaylandWindow& w);
    void closeRequested(WaylandWindow& w);
    void frameDone(WaylandWindow& w);
    void pointerEnter(uint32_t serial, wl_surface* surface, double x, double y);
    void pointerLeave(wl_surface* surface);
    void pointerMotion(uint32_t time, double x, double y);
    void pointerButton(uint32_t serial, uint32_t time, uint32_t button, bool press);
    void pointerAxis(uint32_t time, uint32_t axis, double value);
    void pointerAxisDiscrete(uint32_t axis, int32_t steps);
    void pointerFrame();
    WaylandWindow* findBySurface(wl_surface* surface) const;

    // --- for the pop-up menus (wayland_menus.cpp) ---
    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    // The serial of the last button press, which a pop-up's grab must name.
    uint32_t lastPressSerial() const { return pressSerial_; }
    // The shell surface a pop-up of w is placed against: its top-level's.
    xdg_surface* shellSurfaceOf(WaylandWindow& w);
    // w's top-left corner in its top-level's surface coordinates.
    void originInToplevel(const WaylandWindow& w, int& x, int& y) const;
    // The surface the pointer is over (ours or a pop-up's), in its own coordinates.
    wl_surface* pointerSurface(double& x, double& y) const;
    int buttonsHeld() const { return buttonsHeld_; }
    // Events from the keyboard, touch and pop-up menu objects.
    void queueEvent(const Event& e) { queue_.push_back(e); }
    // A closing menu leaves the pointer over this window (0: none of ours)
    // at (x, y) in it, which the compositor tells only when it next enters.
    void setPointerBehindMenu(int window, int x, int y) {
        pointerBehindMenu_ = window;
        behindMenuX_ = x;
        behindMenuY_ = y;
    }
    void setMenuHooks(WaylandMenuHooks* hooks);
    // Sees every key first (XkbKeyboard::KeyFilter), this keyboard's and the next.
    void setKeyFilter(XkbKeyboard::KeyFilter filter);

private:
    // wayland_connection.cpp
    void dispatchOrDie(int result);
    [[noreturn]] void connectionLost();
    void queue(EventType type, const WaylandWindow& w);
    void queueConfigure(const WaylandWindow& w);
    void queueShown(WaylandWindow& w);
    bool viewable(const WaylandWindow& w) const;
    const WaylandOutput* screenOutput() const;

    // wayland_window.cpp
    void giveRole(WaylandWindow& w);
    void takeRole(WaylandWindow& w);
    void placeSubsurfaces(WaylandWindow& parent);
    void placeSubsurface(WaylandWindow& w, bool commit = true);
    void restack(WaylandWindow& parent);
    void commitParent(WaylandWindow& w);
    void setDrawnSize(WaylandWindow& w, int width, int height);
    void destroyRecord(WaylandWindow* w);

    // wayland_present.cpp
    EGLConfig chooseWindowConfig(const PixelFormatRequest& format, bool doubleBuffer, std::string& error);
    bool createEglSurface(WaylandWindow& w, std::string& error);
    void present(WaylandWindow& w);
    void presentPendingFrames();

    // wayland_toplevel.cpp: the shell's part of a top-level, decorated by
    // the compositor or, where it draws none, by libdecor.
    void openToplevel(WaylandWindow& w);
    void closeToplevel(WaylandWindow& w);
    void titleToplevel(WaylandWindow& w);
    void fullScreenToplevel(WaylandWindow& w, bool on);
    void minimizeToplevel(WaylandWindow& w);

    // wayland_seat.cpp
    void applyCursor();
    int effectiveCursor(const WaylandWindow* w) const;
    void releasePointer();
    void keyTarget(int focus, int& window, int& x, int& y) const;
    void deliver(Event e);
    int heldModifiers() const { return (keyboard_ ? keyboard_->glutModifiers() : 0) | streamKeys_.modifiers(); }

    // wayland_stream_input.cpp: a device stream's input, routed as the seat's.
    WaylandWindow* streamToplevel() const;
    WaylandWindow* streamWindowAt(WaylandWindow& top, int x, int y) const;
    void streamPointerMove(int x, int y);
    void streamButton(const SyntheticInput& in);
    void streamKey(const SyntheticInput& in);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatName_ = 0;
    wl_shm* shm_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zxdg_decoration_manager_v1* decorationManager_ = nullptr;
    libdecor* libdecor_ = nullptr;
    std::vector<WaylandOutput> outputs_;
    std::string socket_;

    EGLDisplay dpy_ = EGL_NO_DISPLAY;
    EGLContext shareContext_ = EGL_NO_CONTEXT;
    WaylandWindow* current_ = nullptr;
    std::vector<WaylandWindow*> records_;
    std::vector<Event> queue_;

    // Seat and pointer. The keyboard and touch objects are made and dropped
    // where seatCapabilities says.
    uint32_t seatCaps_ = 0;
    wl_pointer* pointer_ = nullptr;
    std::unique_ptr<WaylandKeyboard> keyboard_;
    std::unique_ptr<WaylandTouch> touch_;
    XkbKeyboard::KeyFilter keyFilter_;
    WaylandMenuHooks* menuHooks_ = nullptr;
    uint32_t pointerSerial_ = 0;
    uint32_t pressSerial_ = 0;
    WaylandWindow* pointerIn_ = nullptr;
    wl_surface* pointerSurface_ = nullptr;  // pointerIn_'s, or a pop-up's
    int pointerBehindMenu_ = 0;
    int behindMenuX_ = 0, behindMenuY_ = 0;
    double pointerX_ = 0, pointerY_ = 0;  // surface coordinates
    int buttonsHeld_ = 0;                 // bit n: button n
    int axisSteps_[2] = {0, 0};           // this pointer frame's discrete steps
    double axisValue_[2] = {0, 0};        // and continuous motion, for steps without discrete ones
    bool axisDiscrete_[2] = {false, false};
    StreamKeys streamKeys_;  // keys held through the device stream
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;

    bool warnedPosition_ = false;
    bool warnedWarp_ = false;

    // Game mode: the emulated size (0: the output's own).
    bool modeSwitched_ = false;
    int modeWidth_ = 0, modeHeight_ = 0;
};

// The backend in use, for the protocol listeners (C callbacks).
inline WaylandBackend& waylandBackend() { return static_cast<WaylandBackend&>(backend()); }

}  // namespace qw::wayland
