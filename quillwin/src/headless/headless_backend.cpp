// The headless backend's connection, windows and game mode on the virtual
// screen. No window manager: windows stand where they are put.
#include "headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <EGL/eglext.h>

#include "core/accum_emulation.h"
#include "core/exit_signals.h"
#include "core/mode_restore.h"
#include "core/quote.h"
#include "core/report.h"
#include "core/window_limits.h"
#include "egl/egl_room.h"
#include "platform/backend_makers.h"
#include "quillwin/quillwin.h"

namespace qw {

Backend* makeHeadlessBackend() { return new headless::HeadlessBackend(); }

}  // namespace qw

namespace qw::headless {

namespace {

// Sixteen steps, then back to the corner: the first unplaced window stands at (0, 0), the fourth
// at (96, 96), the sixteenth at (480, 480) and the seventeenth at (0, 0) again.
constexpr int kCascadeStep = 32;
// The longest input queue that routeInput() still handles one press at a time: with 4096 entries
// it stops after a press, with 4097 it drains them all.
constexpr size_t kMaxPausedInput = 4096;

// "WxH" with both sides in 1..kMaxWindowSide.
bool parseScreenSize(const char* text, int& w, int& h) {
    int n = 0;
    // %n stores how many characters were read and is not counted in the result, so success is 2.
    // "800x600" leaves n at 7, on the terminator; "800x600px" leaves it on the 'p' and is refused.
    if (std::sscanf(text, "%dx%d%n", &w, &h, &n) != 2 || text[n] != '\0') return false;
    return w >= 1 && h >= 1 && w <= kMaxWindowSide && h <= kMaxWindowSide;
}

constexpr int kModes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};

}  // namespace

// close() returns at once when the display is already gone, so destroying a backend that was
// closed earlier does nothing more.
HeadlessBackend::~HeadlessBackend() { close(); }

// The environment settings are read before EGL is touched, so a bad one fails with nothing to
// undo. Each later failure leaves dpy_ at EGL_NO_DISPLAY, which the other methods take to mean
// "not open".
bool HeadlessBackend::open(const std::string&, bool, std::string& error) {
    if (const char* size = std::getenv("QUILLWIN_SCREEN"); size && *size) {
        if (!parseScreenSize(size, screenW_, screenH_)) {
            error = "QUILLWIN_SCREEN='" + quoteText(size) + "' is not a screen size WIDTHxHEIGHT";
            return false;
        }
    }
    // Kept apart from the screen size, which switchVideoMode() changes; restoreVideoMode() copies
    // these back.
    desktopW_ = screenW_;
    desktopH_ = screenH_;
    if (const char* shot = std::getenv("QUILLWIN_SCREENSHOT"); shot && *shot) screenshotPath_ = shot;
    if (!readScreenshotOptions(error)) return false;
    using GetPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
    auto getPlatformDisplay = reinterpret_cast<GetPlatformDisplay>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Asked without a display, EGL lists its client extensions, or gives null if it cannot; the
    // null has to be ruled out before strstr.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!getPlatformDisplay || !clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless) for the headless backend";
        return false;
    }
    dpy_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, &major, &minor)) {
        error = "cannot start EGL on the surfaceless platform";
        dpy_ = EGL_NO_DISPLAY;
        return false;
    }
    // EGL's default API is OpenGL ES, so without this call contexts would be created for that
    // instead of desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(dpy_);
        dpy_ = EGL_NO_DISPLAY;
        error = "EGL offers no desktop OpenGL";
        return false;
    }
    // EGL configurations have no accumulation buffers: the toolkit keeps them.
    setAccumEmulationOffered(true);
    if (!screenshotPath_.empty()) {
        // SIGINT, SIGTERM and SIGHUP end the program through the loop, which
        // saves the picture first.
        watchExitSignals([] {
            // The callback captures nothing and looks up the backend when it runs; the cast yields
            // null if another kind of backend is active by then.
            if (auto* b = dynamic_cast<HeadlessBackend*>(&backend())) b->writeExitScreenshot();
        });
    }
    return true;
}

void HeadlessBackend::writeExitScreenshot() {
    if (screenshotPath_.empty() || exitShotWritten_ || dpy_ == EGL_NO_DISPLAY) return;
    // Set before saving, so the signal, close() and closeAtExit() paths together make one attempt,
    // even if that attempt fails.
    exitShotWritten_ = true;
    restoreVideoMode();  // the way out gives the desktop its size back first
    std::string error;
    if (!saveScreenshot(screenshotPath_, error)) warning("%s", error.c_str());
}

// The order matters: the exit picture is written while windows and contexts still exist, and no
// context may stay current when they are destroyed, because EGL puts off destroying a current one.
void HeadlessBackend::close() {
    if (dpy_ == EGL_NO_DISPLAY) return;
    writeExitScreenshot();
    stopTimedScreenshot();
    unwatchExitSignals();
    setAccumEmulationOffered(false);
    eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // records_ holds child windows as well as top-level ones, so one flat pass frees them all
    // without walking the tree.
    for (HeadlessWindow* w : records_) {
        if (w->surface != EGL_NO_SURFACE) eglDestroySurface(dpy_, w->surface);
        if (w->context != EGL_NO_CONTEXT) eglDestroyContext(dpy_, w->context);
        delete w;
    }
    records_.clear();
    topLevels_.clear();
    eglTerminate(dpy_);
    dpy_ = EGL_NO_DISPLAY;
    current_ = nullptr;
    shareContext_ = EGL_NO_CONTEXT;
}

// Waits for the current context's drawing to finish, then writes the picture; windows, contexts
// and the display are left as they are, unlike in close().
void HeadlessBackend::closeAtExit() {
    // The picture is all that outlives the process; the driver's state goes with it.
    if (current_) glFinish();
    writeExitScreenshot();
}

NativeWindow* HeadlessBackend::createWindow(const WindowRequest& r, std::string& error) {
    if (dpy_ == EGL_NO_DISPLAY) {
        error = "the headless backend is not open";
        return nullptr;
    }
    EGLConfig config = chooseConfig(r.format, error);
    if (!config) return nullptr;
    auto* w = new HeadlessWindow;
    w->id = r.id;
    w->serial = r.serial;
    w->parent = asHeadless(r.parent);
    w->config = config;
    w->doubleBuffer = (r.format.mode & GLUT_DOUBLE) != 0;
    w->width = std::clamp(r.width, 1, int(kMaxWindowSide));
    w->height = std::clamp(r.height, 1, int(kMaxWindowSide));
    if (r.parent || r.positioned || r.fullScreenOverride) {
        w->x = r.x;
        w->y = r.y;
    } else {
        // Unplaced windows cascade from the corner.
        w->x = w->y = (placed_++ % 16) * kCascadeStep;
    }
    // An error left empty here means the context succeeded and the surface did not, so the message
    // names the pbuffer size. The window is in no list yet and is freed by hand.
    if (!createContext(*w, r.context, error) || !createSurface(*w)) {
        if (error.empty()) error = "cannot create a " + std::to_string(w->width) + "x" + std::to_string(w->height) + " pbuffer";
        if (w->context != EGL_NO_CONTEXT) eglDestroyContext(dpy_, w->context);
        delete w;
        return nullptr;
    }
    // From here on a failure can go through destroyWindow(). The window is not yet among its
    // siblings, but erasing an absent entry changes nothing.
    records_.push_back(w);
    if (!makeCurrent(w)) {
        error = "cannot make the new OpenGL context current";
        destroyWindow(w);
        return nullptr;
    }
    if (!egl::contextVersionMet(r.context, error)) {
        destroyWindow(w);
        return nullptr;
    }
    if (r.parent)
        asHeadless(r.parent)->children.push_back(w);
    else
        topLevels_.push_back(w);
    if (r.iconic && !r.parent) {
        w->iconic = true;
        queue(EventType::Iconic, *w);
        // The flag goes on the event just queued: 1 for iconified, 0 for restored.
        queue_.back().a = 1;
    } else {
        queueShown(*w, true);
    }
    reportFocus();  // until a click, the latest top-level window has it
    return asNative(w);
}

// Children go first, and each call removes its window from the parent's list, which is what ends
// the loop. Every pointer to the window and its queued events are dropped before the record is
// deleted.
void HeadlessBackend::destroyWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    while (!w->children.empty()) destroyWindow(w->children.back());
    auto& siblings = w->parent ? w->parent->children : topLevels_;
    std::erase(siblings, w);
    std::erase(records_, w);
    if (current_ == w) makeCurrent(static_cast<NativeWindow*>(nullptr));
    if (pointerIn_ == w) pointerIn_ = nullptr;
    if (buttonOwner_ == w) buttonOwner_ = nullptr;
    if (focus_ == w) focus_ = nullptr;
    if (grab_ == w) grab_ = nullptr;
    // Both id and serial must match, so events of another window that carries the same id stay
    // queued.
    std::erase_if(queue_, [&](const Event& e) { return e.window == w->id && e.serial == w->serial; });
    if (focusReported_ == w) focusReported_ = nullptr;  // the core forgets a destroyed window's focus itself
    if (!w->parent) reportFocus();
    if (w->surface != EGL_NO_SURFACE) eglDestroySurface(dpy_, w->surface);
    // The window has already left records_, so the front entry is a different, living one.
    if (w->context == shareContext_) {
        // Later contexts share with any one still living.
        shareContext_ = records_.empty() ? EGL_NO_CONTEXT : records_.front()->context;
    }
    if (w->context != EGL_NO_CONTEXT) eglDestroyContext(dpy_, w->context);
    delete w;
}

void HeadlessBackend::moveWindow(NativeWindow* window, int x, int y) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    // Moving ends full screen but keeps the present size; the saved rectangle is used only by
    // setFullScreen().
    if (w->fullScreen) w->fullScreen = false;
    w->x = x;
    w->y = y;
    queueConfigure(*w);
}

void HeadlessBackend::resizeWindow(NativeWindow* window, int width, int height) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    if (w->fullScreen) w->fullScreen = false;
    w->width = std::clamp(width, 1, int(kMaxWindowSide));
    w->height = std::clamp(height, 1, int(kMaxWindowSide));
    createSurface(*w);  // the old picture stays shown until the next one
    queueConfigure(*w);
    queue(EventType::Expose, *w);
}

void HeadlessBackend::showWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    w->iconic = false;
    if (!w->parent) queue(EventType::Iconic, *w), queue_.back().a = 0;
    queueShown(*w, true);
}

void HeadlessBackend::hideWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    queueShown(*w, false);
}

// Child windows cannot be iconified; the call is ignored for them.
void HeadlessBackend::iconifyWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w || w->parent) return;
    w->iconic = true;
    queueShown(*w, false);
    queue(EventType::Iconic, *w);
    queue_.back().a = 1;
}

void HeadlessBackend::raiseWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    auto& siblings = w->parent ? w->parent->children : topLevels_;
    std::erase(siblings, w);
    // Siblings are kept in stacking order, the last one on top; lowerWindow() inserts at the
    // front.
    siblings.push_back(w);
}

void HeadlessBackend::lowerWindow(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    auto& siblings = w->parent ? w->parent->children : topLevels_;
    std::erase(siblings, w);
    siblings.insert(siblings.begin(), w);
}

void HeadlessBackend::setFullScreen(NativeWindow* window, bool on) {
    HeadlessWindow* w = asHeadless(window);
    // A repeated request must stop here: entering twice would overwrite the saved rectangle with
    // the full-screen one, and leaving would then restore the wrong size.
    if (!w || w->parent || on == w->fullScreen) return;
    if (on) {
        w->savedX = w->x, w->savedY = w->y, w->savedW = w->width, w->savedH = w->height;
        w->x = w->y = 0;
        w->width = screenW_;
        w->height = screenH_;
        raiseWindow(w);
    } else {
        w->x = w->savedX, w->y = w->savedY, w->width = w->savedW, w->height = w->savedH;
    }
    w->fullScreen = on;
    createSurface(*w);
    queueConfigure(*w);
    queue(EventType::Expose, *w);
}

void HeadlessBackend::windowPosition(NativeWindow* window, int& x, int& y) {
    HeadlessWindow* w = asHeadless(window);
    x = w ? w->x : 0;
    y = w ? w->y : 0;
}

// The queue length is measured once, before anything is taken out, so a flood stays in drain mode
// even as it shrinks. Input left behind after a press waits for the next call.
void HeadlessBackend::routeInput() {
    // Up to the first press: the core sees it, and opens its menu, before
    // the input after it is routed. A flood is routed whole.
    bool pauseAfterPress = input_.size() <= kMaxPausedInput;
    while (!input_.empty()) {
        const SyntheticInput in = input_.front();
        input_.pop_front();
        deliver(in);
        if (pauseAfterPress && in.kind == SyntheticInput::Kind::ButtonPress) break;
    }
    if (menuHooks_) menuHooks_->paintPendingLevels();
}

void HeadlessBackend::pendingEvents(std::vector<Event>& out) {
    // Routed first, so that events caused by this input go out in the same call.
    routeInput();
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

// --- game mode: the virtual screen's sizes ---

bool HeadlessBackend::videoModes(ModeChoice& out, std::string&) {
    out = ModeChoice{};
    unsigned long id = 1;
    bool haveDesktop = false;
    for (const auto& m : kModes) {
        out.modes.push_back(VideoMode{id++, m[0], m[1], 60.0});
        haveDesktop = haveDesktop || (m[0] == desktopW_ && m[1] == desktopH_);
    }
    // The fixed modes take ids 1 to 5. A desktop of 1366x768 is added as id 6, while one of
    // 1024x768 is already there as id 3.
    if (!haveDesktop) out.modes.push_back(VideoMode{id++, desktopW_, desktopH_, 60.0});
    out.currentWidth = screenW_;
    out.currentHeight = screenH_;
    for (const VideoMode& m : out.modes)
        if (m.width == screenW_ && m.height == screenH_) out.currentMode = m.id;
    out.pixelDepths = {24, 32};
    return true;
}

bool HeadlessBackend::switchVideoMode(unsigned long mode, std::string& error) {
    ModeChoice choice;
    std::string why;
    // Ids are rebuilt on each call but stay the same, since they depend only on the fixed table
    // and the desktop size, which switching leaves alone.
    videoModes(choice, why);
    for (const VideoMode& m : choice.modes) {
        if (m.id != mode) continue;
        screenW_ = m.width;
        screenH_ = m.height;
        switched_ = true;
        return true;
    }
    error = "no such video mode";
    return false;
}

void HeadlessBackend::restoreVideoMode() {
    // Without a switch there is nothing to undo, so repeated calls are harmless.
    if (!switched_) return;
    screenW_ = desktopW_;
    screenH_ = desktopH_;
    switched_ = false;
}

void HeadlessBackend::gameModeArea(int& x, int& y, int& width, int& height) {
    x = y = 0;
    width = screenW_;
    height = screenH_;
}

}  // namespace qw::headless
