// Windows as surfaces: top-levels with the xdg_toplevel role, subwindows as
// desynchronised subsurfaces placed, stacked and cropped to their ancestors;
// the compositor's configure events as the core's reshapes and states.
#include <algorithm>

#include "wayland_backend.h"

#include <wayland-egl.h>

#include "core/report.h"
#include "core/window_limits.h"
#include "egl/egl_room.h"
#include "quillwin/quillwin.h"
#include "viewporter-client-protocol.h"

namespace qw::wayland {

namespace {

int clampSide(int side) { return std::clamp(side, 1, int(kMaxWindowSide)); }

}  // namespace

WaylandWindow* WaylandBackend::findBySurface(wl_surface* surface) const {
    if (!surface) return nullptr;
    for (WaylandWindow* w : records_)
        if (w->surface == surface) return w;
    return nullptr;
}

NativeWindow* WaylandBackend::createWindow(const WindowRequest& r, std::string& error) {
    if (!display_ || dpy_ == EGL_NO_DISPLAY) {
        error = "the Wayland backend is not open";
        return nullptr;
    }
    auto* w = new WaylandWindow;
    w->id = r.id;
    w->serial = r.serial;
    w->parent = asWayland(r.parent);
    w->doubleBuffer = (r.format.mode & GLUT_DOUBLE) != 0;
    w->width = clampSide(r.width);
    w->height = clampSide(r.height);
    w->title = r.title;
    w->cursor = GLUT_CURSOR_INHERIT;
    if (w->parent) w->x = r.x, w->y = r.y;
    w->gameMode = r.fullScreenOverride;
    w->config = chooseWindowConfig(r.format, w->doubleBuffer, error);
    if (!w->config) {
        delete w;
        return nullptr;
    }
    w->context = egl::createContext(dpy_, w->config, shareContext_, r.context, error);
    if (w->context == EGL_NO_CONTEXT) {
        delete w;
        return nullptr;
    }
    if (shareContext_ == EGL_NO_CONTEXT) shareContext_ = w->context;
    w->surface = wl_compositor_create_surface(compositor_);
    wl_surface_set_user_data(w->surface, w);
    if (viewporter_) w->viewport = wp_viewporter_get_viewport(viewporter_, w->surface);
    records_.push_back(w);
    if (!createEglSurface(*w, error) || !makeCurrent(asNative(w))) {
        if (error.empty()) error = "cannot make the new OpenGL context current";
        destroyWindow(asNative(w));
        return nullptr;
    }
    if (!egl::contextVersionMet(r.context, error)) {
        destroyWindow(asNative(w));
        return nullptr;
    }
    if (w->parent) w->parent->children.push_back(w);
    // Wayland windows cannot start minimised: an iconic start is a plain one.
    w->shown = true;
    giveRole(*w);
    return asNative(w);
}

void WaylandBackend::destroyWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    while (!w->children.empty()) destroyWindow(asNative(w->children.back()));
    if (w->parent) std::erase(w->parent->children, w);
    std::erase(records_, w);
    if (current_ == w) makeCurrent(nullptr);
    if (pointerIn_ == w) pointerIn_ = nullptr;
    if (pointerSurface_ == w->surface) pointerSurface_ = nullptr;
    if (keyboard_) keyboard_->windowGone(w->id);
    if (touch_) touch_->windowGone(w->id);
    std::erase_if(queue_, [&](const Event& e) { return e.window == w->id && e.serial == w->serial; });
    takeRole(*w);
    if (w->frameCallback) wl_callback_destroy(w->frameCallback);
    if (w->eglSurface != EGL_NO_SURFACE) eglDestroySurface(dpy_, w->eglSurface);
    if (w->eglWindow) wl_egl_window_destroy(w->eglWindow);
    if (w->context == shareContext_) {
        // Later contexts share with any one still living.
        shareContext_ = records_.empty() ? EGL_NO_CONTEXT : records_.front()->context;
    }
    if (w->context != EGL_NO_CONTEXT) eglDestroyContext(dpy_, w->context);
    if (w->viewport) wp_viewport_destroy(w->viewport);
    if (w->surface) wl_surface_destroy(w->surface);
    if (w->parent) commitParent(*w);
    delete w;
}

// Shown: a top-level gets its shell role and waits for the compositor's
// first configure; a subwindow becomes a subsurface at once.
void WaylandBackend::giveRole(WaylandWindow& w) {
    if (w.parent) {
        if (!w.subsurface) {
            w.subsurface = wl_subcompositor_get_subsurface(subcompositor_, w.surface, w.parent->surface);
            wl_subsurface_set_desync(w.subsurface);
        }
        placeSubsurface(w);
        restack(*w.parent);
        commitParent(w);
        queueShown(w);
        return;
    }
    if (!w.xdgSurface && !w.frame) openToplevel(w);
}

// Hidden: the role goes, which unmaps the surface at once.
void WaylandBackend::takeRole(WaylandWindow& w) {
    if (w.subsurface) {
        wl_subsurface_destroy(w.subsurface);
        w.subsurface = nullptr;
        if (w.parent) commitParent(w);
    }
    closeToplevel(w);
    w.configured = false;
    // No frame comes for a surface off the screen, nor for what is inside it.
    std::vector<WaylandWindow*> todo{&w};
    while (!todo.empty()) {
        WaylandWindow* v = todo.back();
        todo.pop_back();
        if (v->frameCallback) wl_callback_destroy(v->frameCallback);
        v->frameCallback = nullptr;
        todo.insert(todo.end(), v->children.begin(), v->children.end());
    }
}

void WaylandBackend::toplevelConfigure(WaylandWindow& w, int width, int height, bool fullScreen, bool activated,
                                       bool sizeBinds) {
    // Sizes are the compositor's wish; 0 leaves the choice to us, and full
    // screen then means the output's size.
    if (fullScreen && !w.fullScreenConfigured) w.windowedWidth = w.width, w.windowedHeight = w.height;
    if (fullScreen && (width <= 0 || height <= 0)) width = screenWidth(), height = screenHeight();
    // Out of full screen without a size, or with a size that is only a hint
    // after the program asked to leave: the size it had before. (sway
    // offers the full-screen size again when the leave comes before the
    // full-screen frame.)
    const bool ownSize = width <= 0 || height <= 0 || (w.leavingFullScreen && !sizeBinds);
    if (!fullScreen && w.fullScreenConfigured && ownSize && w.windowedWidth > 0)
        width = w.windowedWidth, height = w.windowedHeight;
    if (!fullScreen) w.leavingFullScreen = false;
    w.fullScreenConfigured = fullScreen;
    if (w.gameMode) {
        if (width > 0 && height > 0) w.shownWidth = clampSide(width), w.shownHeight = clampSide(height);
    } else if (width > 0 && height > 0) {
        setDrawnSize(w, clampSide(width), clampSide(height));
    }
    w.fullScreen = fullScreen;
    if (activated != w.activated) {
        w.activated = activated;
        queue(activated ? EventType::FocusIn : EventType::FocusOut, w);
    }
}

void WaylandBackend::configureDone(WaylandWindow& w) {
    if (w.gameMode) {
        // The mode's picture fills what the compositor gave.
        w.view.drawnWidth = w.width, w.view.drawnHeight = w.height;
        const int shownW = w.shownWidth > 0 ? w.shownWidth : w.width;
        const int shownH = w.shownHeight > 0 ? w.shownHeight : w.height;
        if (w.viewport && (shownW != w.view.shownWidth || shownH != w.view.shownHeight)) {
            wp_viewport_set_destination(w.viewport, shownW, shownH);
            // The picture already there is shown at the new scale.
            if (w.bufferWidth > 0) wl_surface_commit(w.surface);
        }
        w.view.shownWidth = shownW;
        w.view.shownHeight = shownH;
    }
    if (!w.configured) {
        w.configured = true;
        queueShown(w);
    } else {
        queueConfigure(w);
        // A configure that changes no size brings no new frame, and the
        // compositor waits for a commit to take the state it acked (sway
        // holds the screen meanwhile), so the frame there goes again now.
        if (!w.gameMode && w.bufferWidth == w.width && w.bufferHeight == w.height && w.bufferWidth > 0)
            wl_surface_commit(w.surface);
    }
}

void WaylandBackend::closeRequested(WaylandWindow& w) { queue(EventType::CloseRequest, w); }

// The EGL window takes the new size at its next swap, so the frame drawn
// after the reshape has it.
void WaylandBackend::setDrawnSize(WaylandWindow& w, int width, int height) {
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    if (w.eglWindow) wl_egl_window_resize(w.eglWindow, width, height, 0, 0);
    if (!w.children.empty()) placeSubsurfaces(w);
}

void WaylandBackend::resizeWindow(NativeWindow* window, int width, int height) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    if (w->fullScreen && !w->parent) {
        fullScreenToplevel(*w, false);
        w->fullScreen = false;
        w->leavingFullScreen = w->fullScreenConfigured;
    }
    // Out of full screen at this size, whatever the compositor offers then.
    if (w->leavingFullScreen) w->windowedWidth = clampSide(width), w->windowedHeight = clampSide(height);
    setDrawnSize(*w, clampSide(width), clampSide(height));
    if (w->parent) placeSubsurface(*w), commitParent(*w);
    queueConfigure(*w);
    queue(EventType::Expose, *w);
}

void WaylandBackend::moveWindow(NativeWindow* window, int x, int y) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    if (!w->parent) {
        if (!warnedPosition_) {
            warnedPosition_ = true;
            warning("glutPositionWindow: Wayland does not let a program place its top-level windows");
        }
        return;
    }
    w->x = x;
    w->y = y;
    placeSubsurfaces(*w->parent);
    commitParent(*w);
    queueConfigure(*w);
}

void WaylandBackend::windowPosition(NativeWindow* window, int& x, int& y) {
    WaylandWindow* w = asWayland(window);
    x = w && w->parent ? w->x : 0;
    y = w && w->parent ? w->y : 0;
}

void WaylandBackend::showWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w || w->shown) return;
    w->shown = true;
    giveRole(*w);
}

void WaylandBackend::hideWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w || !w->shown) return;
    w->shown = false;
    takeRole(*w);
    queue(EventType::Unmap, *w);
}

// Asked of the compositor; xdg-shell never says whether it happened, so
// the window's status stays as it is.
void WaylandBackend::iconifyWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (w && !w->parent) minimizeToplevel(*w);
}

void WaylandBackend::raiseWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w || !w->parent) return;  // the compositor stacks top-levels
    std::erase(w->parent->children, w);
    w->parent->children.push_back(w);
    restack(*w->parent);
    commitParent(*w);
}

void WaylandBackend::lowerWindow(NativeWindow* window) {
    WaylandWindow* w = asWayland(window);
    if (!w || !w->parent) return;
    std::erase(w->parent->children, w);
    w->parent->children.insert(w->parent->children.begin(), w);
    restack(*w->parent);
    commitParent(*w);
}

void WaylandBackend::setFullScreen(NativeWindow* window, bool on) {
    WaylandWindow* w = asWayland(window);
    if (!w || w->parent) return;
    w->fullScreen = on;  // until the compositor's configure says otherwise
    w->leavingFullScreen = !on && w->fullScreenConfigured;
    fullScreenToplevel(*w, on);
}

void WaylandBackend::setTitle(NativeWindow* window, const std::string& title) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    w->title = title;
    if (!w->parent) titleToplevel(*w);
}

// --- subsurfaces ---

void WaylandBackend::placeSubsurface(WaylandWindow& w, bool commit) {
    if (!w.subsurface) return;
    std::vector<Area> chain;
    for (const WaylandWindow* v = &w; v; v = v->parent) chain.push_back(Area{v->x, v->y, v->width, v->height});
    SubsurfacePlacement p = qw::wayland::placeSubsurface(chain);
    // A source past the buffer in use is an error: a larger size waits for its frame.
    if (w.bufferWidth > 0) {
        p.source.width = std::min(p.source.width, w.bufferWidth - p.source.x);
        p.source.height = std::min(p.source.height, w.bufferHeight - p.source.y);
    }
    if (p.source.empty()) {
        // Nothing inside the ancestors: one pixel tucked under the parent.
        p.source = Area{0, 0, 1, 1};
        p.x = p.y = 0;
        p.whole = false;
    }
    wl_subsurface_set_position(w.subsurface, p.x, p.y);
    w.view.offsetX = p.source.x;
    w.view.offsetY = p.source.y;
    if (w.viewport) {
        if (p.whole) {
            wp_viewport_set_source(w.viewport, wl_fixed_from_int(-1), wl_fixed_from_int(-1), wl_fixed_from_int(-1),
                                   wl_fixed_from_int(-1));
            wp_viewport_set_destination(w.viewport, -1, -1);
        } else {
            wp_viewport_set_source(w.viewport, wl_fixed_from_int(p.source.x), wl_fixed_from_int(p.source.y),
                                   wl_fixed_from_int(p.source.width), wl_fixed_from_int(p.source.height));
            wp_viewport_set_destination(w.viewport, p.source.width, p.source.height);
        }
    }
    // Its children's places apply with its own state, at its commit (it is
    // desynchronised): they go first.
    placeSubsurfaces(w);
    if (commit && w.bufferWidth > 0) wl_surface_commit(w.surface);
}

// A window's children after it moved, resized or was cropped anew.
void WaylandBackend::placeSubsurfaces(WaylandWindow& parent) {
    for (WaylandWindow* c : parent.children) placeSubsurface(*c);
    restack(parent);
}

// Children above the parent in their order; those cropped to nothing under it.
void WaylandBackend::restack(WaylandWindow& parent) {
    wl_surface* below = parent.surface;
    for (WaylandWindow* c : parent.children) {
        if (!c->subsurface) continue;
        std::vector<Area> chain;
        for (const WaylandWindow* v = c; v; v = v->parent) chain.push_back(Area{v->x, v->y, v->width, v->height});
        if (visiblePart(chain).empty()) {
            wl_subsurface_place_below(c->subsurface, parent.surface);
            continue;
        }
        wl_subsurface_place_above(c->subsurface, below);
        below = c->surface;
    }
}

// Subsurface positions and order apply with the parent's next commit;
// one now shows them without waiting for the parent's next frame.
void WaylandBackend::commitParent(WaylandWindow& w) {
    WaylandWindow* p = w.parent;
    if (!p || !p->surface) return;
    if (!p->parent && !p->configured) return;  // its first commit is its first frame
    wl_surface_commit(p->surface);
}

}  // namespace qw::wayland
