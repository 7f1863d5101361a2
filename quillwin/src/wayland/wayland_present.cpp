// EGL windows: one context and wl_egl_window per window, frames presented
// at glutSwapBuffers (double-buffered), paced by the compositor's frame
// callbacks; single-buffered windows draw unpaced, as they do on X, and the
// picture goes out at most once a frame.
#include <time.h>

#include <algorithm>

#include "wayland_backend.h"

#include <GL/gl.h>
#include <wayland-egl.h>

#include "egl/egl_room.h"
#include "quillwin/quillwin.h"

namespace qw::wayland {

namespace {

// A frame callback that has not come by then is taken as lost: drawing
// goes on at this slow pace rather than stopping for good.
constexpr int64_t kFrameGiveUpMs = 1000;
// A single-buffered window whose frame has not been shown by then is taken
// as hidden: its drawing waits for the frame, so a hidden window costs no
// CPU.
constexpr int64_t kSingleBufferedHiddenMs = 100;

int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void frameDoneCallback(void* data, wl_callback*, uint32_t) {
    waylandBackend().frameDone(*static_cast<WaylandWindow*>(data));
}
const wl_callback_listener kFrameListener = {frameDoneCallback};

}  // namespace

// Single-buffered windows keep their picture between frames where the
// driver can (programs add to it frame after frame).
EGLConfig WaylandBackend::chooseWindowConfig(const PixelFormatRequest& format, bool doubleBuffer, std::string& error) {
    if (!doubleBuffer) {
        std::string ignored;
        if (EGLConfig c = egl::chooseConfig(dpy_, EGL_WINDOW_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT, format, ignored))
            return c;
    }
    return egl::chooseConfig(dpy_, EGL_WINDOW_BIT, format, error);
}

bool WaylandBackend::formatPossible(const PixelFormatRequest& format) {
    std::string ignored;
    return chooseWindowConfig(format, (format.mode & GLUT_DOUBLE) != 0, ignored) != nullptr;
}

bool WaylandBackend::createEglSurface(WaylandWindow& w, std::string& error) {
    w.eglWindow = wl_egl_window_create(w.surface, w.width, w.height);
    if (!w.eglWindow) {
        error = "cannot create a Wayland EGL window";
        return false;
    }
    w.eglSurface = eglCreateWindowSurface(dpy_, w.config, reinterpret_cast<EGLNativeWindowType>(w.eglWindow), nullptr);
    if (w.eglSurface == EGL_NO_SURFACE) {
        error = "cannot create an EGL window surface";
        return false;
    }
    if (!w.doubleBuffer) eglSurfaceAttrib(dpy_, w.eglSurface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    return true;
}

bool WaylandBackend::makeCurrent(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (dpy_ == EGL_NO_DISPLAY) return false;
    if (!w) {
        current_ = nullptr;
        return eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    if (!eglMakeCurrent(dpy_, w->eglSurface, w->eglSurface, w->context)) return false;
    if (current_ != w) {
        // Pacing is ours (frame callbacks): a swap never waits.
        eglSwapInterval(dpy_, 0);
    }
    current_ = w;
    return true;
}

// The frame goes to the compositor with a request to hear when it is shown;
// the window's next redisplay waits for that.
void WaylandBackend::present(WaylandWindow& w) {
    if (w.eglSurface == EGL_NO_SURFACE || !viewable(w)) return;
    WaylandWindow* was = current_;
    if (was != &w && !makeCurrent(asNative(&w))) return;
    if (w.frameCallback) wl_callback_destroy(w.frameCallback);
    w.presentPending = false;
    w.frameCallback = wl_surface_frame(w.surface);
    wl_callback_add_listener(w.frameCallback, &kFrameListener, &w);
    w.frameAskedMs = nowMs();
    const bool replace = w.parent && (w.bufferWidth != w.width || w.bufferHeight != w.height);
    w.bufferWidth = w.width;
    w.bufferHeight = w.height;
    // The crop of the new size goes with the frame that has it, its place
    // with the parent's next commit.
    if (replace) placeSubsurface(w, false);
    eglSwapBuffers(dpy_, w.eglSurface);
    if (replace) commitParent(w);
    if (was != &w) makeCurrent(asNative(was));
    if (wl_display_get_error(display_)) connectionLost();
}

void WaylandBackend::swapBuffers(NativeWindow* window) {
    if (WaylandWindow* w = asWayland(window)) present(*w);
}

// Single-buffered drawing goes on into the preserved buffer while a frame is
// in flight; what it adds goes out when that frame has been shown.
void WaylandBackend::displayDone(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    if (w->frameCallback && !w->doubleBuffer && nowMs() - w->frameAskedMs < kFrameGiveUpMs) {
        w->presentPending = true;
        glFlush();
        return;
    }
    present(*w);
}

bool WaylandBackend::readyToDraw(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w || !w->frameCallback) return true;
    const int64_t waited = nowMs() - w->frameAskedMs;
    if (!w->doubleBuffer && waited < kSingleBufferedHiddenMs) return true;
    return waited >= kFrameGiveUpMs;
}

void WaylandBackend::presentPendingFrames() {
    for (WaylandWindow* w : records_)
        if (w->presentPending && !w->frameCallback) present(*w);
}

void WaylandBackend::frameDone(WaylandWindow& w) {
    if (w.frameCallback) wl_callback_destroy(w.frameCallback);
    w.frameCallback = nullptr;
}

FramebufferInfo WaylandBackend::framebufferInfo(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w) return {};
    return egl::framebufferInfo(dpy_, w->config, w->doubleBuffer);
}

bool WaylandBackend::extensionSupported(const char* name) { return egl::extensionSupported(name); }

void (*WaylandBackend::procAddress(const char* name))() { return egl::procAddress(dpy_, name); }

}  // namespace qw::wayland
