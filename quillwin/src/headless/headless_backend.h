// The headless backend: no display server, EGL's surfaceless platform for
// GL, one pbuffer per window, a virtual screen composited into PNG files.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <EGL/egl.h>

#include "core/backend.h"
#include "core/stream_keys.h"
#include "core/synthetic_input.h"

namespace qw {

struct NativeWindow;  // the core's handle; here it stands for a HeadlessWindow

namespace headless {

// One toolkit window on the virtual screen.
struct HeadlessWindow {
    int id = 0;
    uint64_t serial = 0;
    HeadlessWindow* parent = nullptr;
    std::vector<HeadlessWindow*> children;  // bottom to top
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    bool doubleBuffer = false;
    int x = 0, y = 0;            // in the parent (the screen for top-level windows)
    int width = 1, height = 1;
    bool shown = false;          // asked to be shown
    bool iconic = false;
    bool fullScreen = false;
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
    std::vector<uint8_t> picture;  // RGBA rows bottom-up as last shown; empty: never drew
    int pictureW = 0, pictureH = 0;
};

// A pop-up menu level on the virtual screen: above every window, composited
// into screenshots, shown by the pop-up menus (headless_menus.cpp).
struct HeadlessPopup {
    int x = 0, y = 0, width = 1, height = 1;
    bool shown = false;
    std::vector<uint8_t> picture;  // RGBA rows top-down as last presented; empty: never painted
    int pictureW = 0, pictureH = 0;
};

// What the open menu takes of the screen's input, as X's grab would give it,
// and its paints, done from the loop. The take functions answer whether the
// input was the menu's; events for the core go to `out`.
class HeadlessMenuHooks {
public:
    virtual ~HeadlessMenuHooks() = default;
    virtual bool takeMotion(int x, int y) = 0;
    virtual bool takeButton(unsigned button, bool press, int x, int y, std::vector<Event>& out) = 0;
    virtual bool takeKey(unsigned long keysym, bool press, int x, int y, std::vector<Event>& out) = 0;
    virtual bool paintPending() const = 0;
    virtual void paintPendingLevels() = 0;
};

inline HeadlessWindow* asHeadless(NativeWindow* n) { return reinterpret_cast<HeadlessWindow*>(n); }
inline NativeWindow* asNative(HeadlessWindow* w) { return reinterpret_cast<NativeWindow*>(w); }

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend() = default;
    ~HeadlessBackend() override;

    bool open(const std::string& displayName, bool synchronous, std::string& error) override;
    void close() override;
    void closeAtExit() override;
    int connectionFd() const override { return -1; }
    void flush() override {}

    int screenWidth() const override { return screenW_; }
    int screenHeight() const override { return screenH_; }
    int screenWidthMM() const override { return millimetres(screenW_); }
    int screenHeightMM() const override { return millimetres(screenH_); }
    bool formatPossible(const PixelFormatRequest& format) override;

    NativeWindow* createWindow(const WindowRequest& request, std::string& error) override;
    void destroyWindow(NativeWindow* window) override;
    bool makeCurrent(NativeWindow* window) override;
    void swapBuffers(NativeWindow* window) override;
    void displayDone(NativeWindow* window) override;
    void setTitle(NativeWindow*, const std::string&) override {}
    void setIconTitle(NativeWindow*, const std::string&) override {}
    void moveWindow(NativeWindow* window, int x, int y) override;
    void resizeWindow(NativeWindow* window, int width, int height) override;
    void showWindow(NativeWindow* window) override;
    void hideWindow(NativeWindow* window) override;
    void iconifyWindow(NativeWindow* window) override;
    void raiseWindow(NativeWindow* window) override;
    void lowerWindow(NativeWindow* window) override;
    void setFullScreen(NativeWindow* window, bool on) override;
    bool isFullScreen(NativeWindow* window) override { return window && asHeadless(window)->fullScreen; }
    void setCursor(NativeWindow*, int) override {}
    void warpPointer(NativeWindow* window, int x, int y) override;
    void selectTouch(NativeWindow*, bool) override {}
    int windowUnderPointer() override;

    FramebufferInfo framebufferInfo(NativeWindow* window) override;
    FrameExtents frameExtents(NativeWindow*) override { return {}; }
    void windowPosition(NativeWindow* window, int& x, int& y) override;
    void* contextHandle(NativeWindow* window) override { return window ? asHeadless(window)->context : nullptr; }
    bool directRendering(NativeWindow*) override { return true; }

    void pendingEvents(std::vector<Event>& out) override;
    bool hasBufferedEvents() override {
        return !queue_.empty() || !input_.empty() || (menuHooks_ && menuHooks_->paintPending());
    }
    void setGlobalKeyRepeat(int) override {}

    bool videoModes(ModeChoice& out, std::string& why) override;
    bool switchVideoMode(unsigned long mode, std::string& error) override;
    void restoreVideoMode() override;
    bool videoModeSwitched() const override { return switched_; }
    void gameModeArea(int& x, int& y, int& width, int& height) override;
    int screenDepth() const override { return 24; }
    void setKeyboardGrab(NativeWindow* window) override {
        grab_ = asHeadless(window);
        reportFocus();
    }

    void (*procAddress(const char* name))() override;
    bool extensionSupported(const char* name) override;

    // Input as a device stream writes it, delivered as the screen's own.
    void injectInput(const SyntheticInput& input) override;
    // The composited screen as PNG; false with a reason when it cannot be written.
    bool saveScreenshot(const std::string& path, std::string& error) override;

    // --- for the pop-up menus ---
    void setMenuHooks(HeadlessMenuHooks* hooks) { menuHooks_ = hooks; }
    // Popups stack above every window, the last shown on top.
    void addPopup(HeadlessPopup& popup) { popups_.push_back(&popup); }
    void removePopup(HeadlessPopup& popup);
    void raisePopup(HeadlessPopup& popup);
    // The window's top-left corner on the screen; false for no window.
    bool windowOrigin(NativeWindow* window, int& x, int& y) const;
    void pointerState(int& x, int& y, unsigned& buttons) const;
    // The menu let the pointer go: crossings to where it is now.
    void pointerReleasedByMenu() { crossTo(windowAt(pointerX_, pointerY_)); }

private:
    bool makeCurrent(HeadlessWindow* w) { return makeCurrent(asNative(w)); }
    void destroyWindow(HeadlessWindow* w) { destroyWindow(asNative(w)); }
    void raiseWindow(HeadlessWindow* w) { raiseWindow(asNative(w)); }
    void displayDone(HeadlessWindow* w) { displayDone(asNative(w)); }
    static int millimetres(int pixels) { return (pixels * 254 + 480) / 960; }  // 96 dpi

    // headless_egl.cpp
    EGLConfig chooseConfig(const PixelFormatRequest& format, std::string& error);
    bool createContext(HeadlessWindow& w, const ContextRequest& request, std::string& error);
    bool createSurface(HeadlessWindow& w);
    void takePicture(HeadlessWindow& w);

    // headless_screen.cpp
    bool viewable(const HeadlessWindow& w) const;
    void screenOrigin(const HeadlessWindow& w, int& x, int& y) const;
    std::vector<uint8_t> composite() const;
    bool windowsBounds(int& x, int& y, int& width, int& height) const;
    HeadlessWindow* windowAt(int x, int y) const;
    void queue(EventType type, const HeadlessWindow& w);
    void queueConfigure(const HeadlessWindow& w);
    void queueShown(HeadlessWindow& w, bool shown);

    // headless_input.cpp
    void deliver(const SyntheticInput& input);
    void crossTo(HeadlessWindow* under);
    void pointerMoved(int x, int y);
    void deliverKey(const SyntheticInput& input);
    void deliverButton(const SyntheticInput& input);
    HeadlessWindow* findById(int id) const;
    HeadlessWindow* focusWindow() const;
    void reportFocus();

    // Routes input_ up to its first press, then paints what the menu changed.
    void routeInput();
    void writeExitScreenshot();

    // headless_timed_shot.cpp
    bool readScreenshotOptions(std::string& error);
    void frameShown();
    void writeTimedScreenshot();
    void stopTimedScreenshot();

    EGLDisplay dpy_ = EGL_NO_DISPLAY;
    int screenW_ = 1280, screenH_ = 1024;
    int desktopW_ = 1280, desktopH_ = 1024;
    bool switched_ = false;
    std::vector<HeadlessWindow*> topLevels_;  // stacking order, bottom to top
    std::vector<HeadlessWindow*> records_;
    HeadlessWindow* current_ = nullptr;
    EGLContext shareContext_ = EGL_NO_CONTEXT;
    HeadlessWindow* grab_ = nullptr;
    std::vector<Event> queue_;
    int placed_ = 0;  // unplaced top-level windows so far, for the cascade

    int pointerX_ = 0, pointerY_ = 0;
    HeadlessWindow* pointerIn_ = nullptr;  // innermost window under the pointer
    int buttonsHeld_ = 0;                // bit n: X button n + 1
    int menuButtons_ = 0;                // held buttons whose press the menu took: so is their release
    HeadlessWindow* buttonOwner_ = nullptr;  // where a press began: it gets the motion and release
    HeadlessWindow* focus_ = nullptr;      // top-level window last clicked
    HeadlessWindow* focusReported_ = nullptr;  // focusWindow() as the core was last told
    StreamKeys keys_;  // held keys and the modifiers they make
    // Input from injectInput, delivered from pendingEvents; a press ends a
    // batch, so that a menu it opens takes what comes after it.
    std::deque<SyntheticInput> input_;
    HeadlessMenuHooks* menuHooks_ = nullptr;
    std::vector<HeadlessPopup*> popups_;  // bottom to top

    std::string screenshotPath_;         // QUILLWIN_SCREENSHOT
    bool exitShotWritten_ = false;
    bool cropToWindows_ = false;         // QUILLWIN_SCREENSHOT_CROP=windows
    int shotAfterMs_ = -1;               // QUILLWIN_SCREENSHOT_AFTER_MS; -1: only at exit
    int shotTimer_ = -1;                 // timerfd, armed at the first frame
};

}  // namespace headless
}  // namespace qw
