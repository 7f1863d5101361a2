// The shell's part of a top-level window: an xdg_toplevel whose frame the
// compositor draws (xdg-decoration), or, where it offers none, a libdecor
// frame that the toolkit's process draws.
#include "wayland_backend.h"

#include <libdecor.h>

#include "core/report.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace qw::wayland {

namespace {

WaylandWindow* windowOf(void* data) { return static_cast<WaylandWindow*>(data); }

// Ends one round of configuring: toplevelConfigure has already stored the size and states when
// this arrives. The ack comes before configureDone because configureDone may commit the surface,
// and that commit is what makes the acked state take effect.
void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    waylandBackend().configureDone(*windowOf(data));
}
const xdg_surface_listener kSurfaceListener = {surfaceConfigure};

// Reduces the state array to three flags and passes the size on unchanged, zeros included, since
// the backend reads 0 as its own choice. sizeBinds marks a maximized or tiled window, whose size
// counts even while it leaves full screen. For example, 8 bytes holding ACTIVATED and TILED_LEFT
// give a count of 2 and set activated and sizeBinds.
void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
    bool fullScreen = false, activated = false, sizeBinds = false;
    // The array holds 32-bit state values; a ragged tail is not read.
    const size_t count = states ? states->size / sizeof(uint32_t) : 0;
    const auto* state = static_cast<const uint32_t*>(states ? states->data : nullptr);
    for (size_t i = 0; i < count; ++i) {
        switch (state[i]) {
        case XDG_TOPLEVEL_STATE_FULLSCREEN: fullScreen = true; break;
        case XDG_TOPLEVEL_STATE_ACTIVATED: activated = true; break;
        case XDG_TOPLEVEL_STATE_MAXIMIZED:
        case XDG_TOPLEVEL_STATE_TILED_LEFT:
        case XDG_TOPLEVEL_STATE_TILED_RIGHT:
        case XDG_TOPLEVEL_STATE_TILED_TOP:
        case XDG_TOPLEVEL_STATE_TILED_BOTTOM: sizeBinds = true; break;
        default: break;
        }
    }
    waylandBackend().toplevelConfigure(*windowOf(data), width, height, fullScreen, activated, sizeBinds);
}
// Only queues a CloseRequest event; the window stays until the program destroys it.
void toplevelClose(void* data, xdg_toplevel*) { waylandBackend().closeRequested(*windowOf(data)); }
// Bound at version 2: the later events never come.
const xdg_toplevel_listener kToplevelListener = {
    .configure = toplevelConfigure, .close = toplevelClose, .configure_bounds = nullptr, .wm_capabilities = nullptr};

// Does for a libdecor frame what toplevelConfigure and surfaceConfigure do between them: size and
// states first, then the acknowledgement, then configureDone.
void frameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    WaylandWindow& w = *windowOf(data);
    int width = 0, height = 0;
    // Without a content size both become 0, so toplevelConfigure keeps the present size or picks
    // one itself.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) width = height = 0;
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    libdecor_configuration_get_window_state(configuration, &state);
    const int binding = LIBDECOR_WINDOW_STATE_MAXIMIZED | LIBDECOR_WINDOW_STATE_TILED_LEFT |
                        LIBDECOR_WINDOW_STATE_TILED_RIGHT | LIBDECOR_WINDOW_STATE_TILED_TOP |
                        LIBDECOR_WINDOW_STATE_TILED_BOTTOM;
    waylandBackend().toplevelConfigure(w, width, height, state & LIBDECOR_WINDOW_STATE_FULLSCREEN,
                                       state & LIBDECOR_WINDOW_STATE_ACTIVE, (state & binding) != 0);
    // Read after toplevelConfigure, which may just have changed w.width and w.height, so the frame
    // is drawn around the size now in force.
    libdecor_state* content = libdecor_state_new(w.gameMode ? w.view.shownWidth : w.width,
                                                 w.gameMode ? w.view.shownHeight : w.height);
    // Acks the configuration, so it must precede configureDone and the commit that may follow
    // there.
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
    waylandBackend().configureDone(w);
}
void frameClose(libdecor_frame*, void* data) { waylandBackend().closeRequested(*windowOf(data)); }
// libdecor asks for this when its decorations changed: they are subsurfaces of the window's
// surface, and their pending state waits for its commit.
void frameCommit(libdecor_frame*, void* data) { wl_surface_commit(windowOf(data)->surface); }
void frameDismissPopup(libdecor_frame*, const char*, void*) {}
// libdecor's tables have reserved slots: zero, then filled in.
libdecor_frame_interface kFrameInterface{};

void libdecorError(libdecor*, libdecor_error, const char* message) {
    warning("window decorations: %s", message ? message : "unknown error");
}
libdecor_interface kLibdecorInterface{};

}  // namespace

// The tables are filled before libdecor gets a pointer to them, and being static they outlive the
// context that keeps using them.
libdecor* startLibdecor(wl_display* display) {
    kLibdecorInterface.error = libdecorError;
    kFrameInterface.configure = frameConfigure;
    kFrameInterface.close = frameClose;
    kFrameInterface.commit = frameCommit;
    kFrameInterface.dismiss_popup = frameDismissPopup;
    return libdecor_new(display, &kLibdecorInterface);
}

void stopLibdecor(libdecor* context) {
    if (context) libdecor_unref(context);
}

// Gives the surface its shell role through a libdecor frame or a plain xdg_toplevel, never both. A
// game mode window skips libdecor, and a failed libdecor_decorate falls through to the plain path.
// configured stays false until the first configure, which holds back commitParent for the
// subwindows inside.
void WaylandBackend::openToplevel(WaylandWindow& w) {
    w.configured = false;
    const bool fullScreen = w.gameMode || w.fullScreen;
    if (libdecor_ && !w.gameMode) {
        w.frame = libdecor_decorate(libdecor_, w.surface, &kFrameInterface, &w);
        if (w.frame) {
            libdecor_frame_set_title(w.frame, w.title.c_str());
            libdecor_frame_set_app_id(w.frame, "quillwin");
            if (fullScreen) libdecor_frame_set_fullscreen(w.frame, nullptr);
            // Mapping makes the first commit, so the title, app id and full-screen request go
            // ahead of it.
            libdecor_frame_map(w.frame);
            return;
        }
    }
    w.xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, w.surface);
    xdg_surface_add_listener(w.xdgSurface, &kSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
    xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, w.title.c_str());
    xdg_toplevel_set_app_id(w.toplevel, "quillwin");
    if (decorationManager_ && !w.gameMode) {
        w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, w.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(w.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (fullScreen) xdg_toplevel_set_fullscreen(w.toplevel, nullptr);
    // This commit carries no buffer; it asks for the first configure, which xdg-shell requires
    // before any buffer is attached. The full-screen request precedes it so that configure can
    // already answer it.
    wl_surface_commit(w.surface);
}

// Takes the role away but keeps the surface, so openToplevel can give it a new one. takeRole also
// calls this for subwindows, which have no handles here and pass through untouched.
void WaylandBackend::closeToplevel(WaylandWindow& w) {
    if ((w.frame || w.xdgSurface) && w.surface) {
        // Unmapped first: a shell role may only be given again to a surface
        // without a buffer.
        wl_surface_attach(w.surface, nullptr, 0, 0);
        wl_surface_commit(w.surface);
        // Zero tells configureDone that no picture is there to commit again when the window is
        // next shown.
        w.bufferWidth = w.bufferHeight = 0;
    }
    if (w.frame) libdecor_frame_unref(w.frame);
    w.frame = nullptr;
    // The protocols require this order: decoration before toplevel, toplevel before xdg_surface.
    if (w.decoration) zxdg_toplevel_decoration_v1_destroy(w.decoration);
    if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
    if (w.xdgSurface) xdg_surface_destroy(w.xdgSurface);
    w.decoration = nullptr;
    w.toplevel = nullptr;
    w.xdgSurface = nullptr;
}

// A hidden window has neither handle; its title waits in w.title until openToplevel sends it.
void WaylandBackend::titleToplevel(WaylandWindow& w) {
    if (w.frame) libdecor_frame_set_title(w.frame, w.title.c_str());
    if (w.toplevel) xdg_toplevel_set_title(w.toplevel, w.title.c_str());
}

// Only a request: fullScreenConfigured changes when a configure answers. The null output leaves
// the choice of screen to the compositor.
void WaylandBackend::fullScreenToplevel(WaylandWindow& w, bool on) {
    if (w.frame) on ? libdecor_frame_set_fullscreen(w.frame, nullptr) : libdecor_frame_unset_fullscreen(w.frame);
    if (w.toplevel) on ? xdg_toplevel_set_fullscreen(w.toplevel, nullptr) : xdg_toplevel_unset_fullscreen(w.toplevel);
}

void WaylandBackend::minimizeToplevel(WaylandWindow& w) {
    if (w.frame) libdecor_frame_set_minimized(w.frame);
    if (w.toplevel) xdg_toplevel_set_minimized(w.toplevel);
}

}  // namespace qw::wayland
