// The window-system backend as the core uses it. The core never sees native
// types; a backend owns its NativeWindow records and reports input as Events.
#pragma once

#include <string>
#include <vector>

#include "event.h"
#include "synthetic_input.h"
#include "video_mode.h"

namespace qw {

struct NativeWindow;  // defined by the backend

// What the program asked for in glutInitDisplayMode / glutInitDisplayString.
struct PixelFormatRequest {
    unsigned mode = 0;      // GLUT_DOUBLE | GLUT_DEPTH | ... bits
    int minColorBits = 1;   // per RGB channel
    int minAlphaBits = 0;   // > 0 with GLUT_ALPHA
    int minDepthBits = 0;   // > 0 with GLUT_DEPTH
    int minStencilBits = 0;
    int minAccumBits = 0;
    int samples = 0;        // > 0 with GLUT_MULTISAMPLE
};

struct ContextRequest {
    int major = 1;
    int minor = 0;
    int flags = 0;    // GLUT_DEBUG | GLUT_FORWARD_COMPATIBLE
    int profile = 0;  // GLUT_CORE_PROFILE / GLUT_COMPATIBILITY_PROFILE, 0 = not asked
    bool direct = true;       // -direct / -indirect
    bool forceDirect = false; // -direct: fail rather than fall back to indirect
    bool debugChecks = false; // -gldebug
};

struct WindowRequest {
    int id = 0;                     // toolkit id, carried on every Event for this window
    uint64_t serial = 0;            // the toolkit window's serial, carried along with the id
    NativeWindow* parent = nullptr; // null: a top-level window
    int x = 0, y = 0;               // client-area position (root for top-level, parent for sub)
    int width = 300, height = 300;
    bool positioned = false;        // the program chose x, y (else the window manager places it)
    bool iconic = false;
    bool fullScreenOverride = false; // game mode: undecorated, override-redirect, screen sized
    std::string title;
    PixelFormatRequest format;
    ContextRequest context;
};

struct FramebufferInfo {
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0;
    int accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
    int bufferSize = 0;
    int samples = 0;
    int colormapSize = 0;
    int formatId = 0;
    bool doubleBuffer = false;
    bool rgba = true;
    bool stereo = false;
    bool srgb = false;
};

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Decoration sizes assumed while nothing better is known (before glutInit,
// or before any window manager has said).
constexpr FrameExtents kGuessedFrameExtents{4, 4, 24, 4};

class Backend {
public:
    virtual ~Backend() = default;

    // Connection. open() fills error with a readable reason on failure.
    virtual bool open(const std::string& displayName, bool synchronous, std::string& error) = 0;
    virtual void close() = 0;
    // At process exit: only what must outlive the process (the desktop's
    // video mode and key repeat back, the current context's drawing and every
    // request delivered). The server frees windows and contexts itself when
    // the connection goes with the process.
    virtual void closeAtExit() = 0;
    virtual int connectionFd() const = 0;
    virtual void flush() = 0;

    // Screen.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual int screenWidthMM() const = 0;
    virtual int screenHeightMM() const = 0;
    virtual bool formatPossible(const PixelFormatRequest& format) = 0;

    // Windows. createWindow leaves the new window's context current.
    virtual NativeWindow* createWindow(const WindowRequest& request, std::string& error) = 0;
    virtual void destroyWindow(NativeWindow* window) = 0;
    virtual bool makeCurrent(NativeWindow* window) = 0;  // null releases the current context
    virtual void swapBuffers(NativeWindow* window) = 0;
    // A single-buffered window's display callback has returned (its context
    // current): a backend that shows copies of windows takes one here.
    virtual void displayDone(NativeWindow*) {}
    // False while the window's last frame is still on its way to the screen:
    // its redisplay waits (a compositor paces drawing this way).
    virtual bool readyToDraw(NativeWindow*) { return true; }
    virtual void setTitle(NativeWindow* window, const std::string& title) = 0;
    virtual void setIconTitle(NativeWindow* window, const std::string& title) = 0;
    virtual void moveWindow(NativeWindow* window, int x, int y) = 0;
    virtual void resizeWindow(NativeWindow* window, int width, int height) = 0;
    virtual void showWindow(NativeWindow* window) = 0;
    virtual void hideWindow(NativeWindow* window) = 0;
    virtual void iconifyWindow(NativeWindow* window) = 0;
    virtual void raiseWindow(NativeWindow* window) = 0;
    virtual void lowerWindow(NativeWindow* window) = 0;
    virtual void setFullScreen(NativeWindow* window, bool on) = 0;
    // As the window manager has it (or as last asked, until it answers).
    virtual bool isFullScreen(NativeWindow* window) = 0;
    virtual void setCursor(NativeWindow* window, int glutCursor) = 0;
    virtual void warpPointer(NativeWindow* window, int x, int y) = 0;
    // Touches for the window (on) or none (off); nothing where the window
    // system has no touch input.
    virtual void selectTouch(NativeWindow* window, bool on) = 0;
    // The id of the innermost toolkit window under the pointer, 0 for none.
    virtual int windowUnderPointer() = 0;

    // Window facts.
    virtual FramebufferInfo framebufferInfo(NativeWindow* window) = 0;
    // Last known decoration sizes of a top-level window; a default guess when
    // the window manager has not told (or window is null).
    virtual FrameExtents frameExtents(NativeWindow* window) = 0;
    // False where a top-level window's place on the screen cannot be known
    // (Wayland): its position is reported as 0, 0 and never as news.
    virtual bool topLevelPositionsKnown() const { return true; }
    // Client-area position relative to the root (top-level) or parent (sub).
    virtual void windowPosition(NativeWindow* window, int& x, int& y) = 0;
    virtual void* contextHandle(NativeWindow* window) = 0;
    virtual bool directRendering(NativeWindow* window) = 0;

    // Input. pendingEvents never blocks: it appends what the server has sent.
    virtual void pendingEvents(std::vector<Event>& out) = 0;
    // True when events are already buffered client-side (poll() would not see them).
    virtual bool hasBufferedEvents() = 0;
    virtual void setGlobalKeyRepeat(int glutRepeatMode) = 0;
    // Input a device stream wrote, delivered as the window system's own
    // input would be (what cannot be goes to reportUndeliveredInput).
    virtual void injectInput(const SyntheticInput& input) = 0;
    // The whole screen as PNG at path; false with a readable reason.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;

    // Game mode. videoModes lists the modes of the output the game window
    // covers (false with a reason when the server cannot switch modes);
    // switchVideoMode sets one, saving the desktop's setup at the first
    // switch; restoreVideoMode puts that back (nothing when none is saved).
    virtual bool videoModes(ModeChoice& out, std::string& why) = 0;
    virtual bool switchVideoMode(unsigned long mode, std::string& error) = 0;
    virtual void restoreVideoMode() = 0;
    virtual bool videoModeSwitched() const = 0;
    // The screen area the game window covers (the output's CRTC).
    virtual void gameModeArea(int& x, int& y, int& width, int& height) = 0;
    virtual int screenDepth() const = 0;
    // The window that holds the keyboard while game mode lasts; null releases.
    virtual void setKeyboardGrab(NativeWindow* window) = 0;

    // GL.
    virtual void (*procAddress(const char* name))() = 0;
    virtual bool extensionSupported(const char* name) = 0;
};

// The backend in use; created by glutInit.
Backend& backend();
bool haveBackend();
void createBackend();   // the one QUILLWIN_BACKEND names (X11 when unset)
void destroyBackend();

}  // namespace qw
