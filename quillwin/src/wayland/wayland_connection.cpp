// The connection to the compositor: its globals and outputs, the shell's
// pings, reading events without blocking, and the end when it goes away.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "wayland_backend.h"

#include <EGL/eglext.h>
#include <wayland-cursor.h>

#include "core/accum_emulation.h"
#include "core/quote.h"
#include "core/report.h"
#include "platform/backend_makers.h"
#include "quillwin/quillwin.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace qw {

Backend* makeWaylandBackend() { return new wayland::WaylandBackend(); }

}  // namespace qw

namespace qw::wayland {

namespace {

// Versions we speak; a compositor's newer ones are met at these.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kSeatVersion = 5;  // axis_discrete
// At version 2 an output has no release request, which came with version 3, so outputs are let go
// with wl_output_destroy.
constexpr uint32_t kOutputVersion = 2;
constexpr uint32_t kWmBaseVersion = 2;

WaylandBackend* self(void* data) { return static_cast<WaylandBackend*>(data); }

void registryGlobal(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
    self(data)->addGlobal(r, name, interface, version);
}
void registryGlobalRemove(void* data, wl_registry*, uint32_t name) { self(data)->removeGlobal(name); }
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

// The pong only enters the send buffer and leaves with the next flush, so a program that stays
// long in a callback doesn't answer in the meantime.
void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {wmBasePing};

void outputGeometry(void* data, wl_output* o, int32_t, int32_t, int32_t mmWidth, int32_t mmHeight, int32_t,
                    const char*, const char*, int32_t) {
    // Looked up by proxy on each event: outputs_ holds its entries by value, so a pointer kept
    // from an earlier event could dangle after a push or an erase.
    if (WaylandOutput* out = self(data)->findOutput(o)) {
        out->widthMM = std::clamp(mmWidth, 0, 100000);
        out->heightMM = std::clamp(mmHeight, 0, 100000);
    }
}
void outputMode(void* data, wl_output* o, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
    // An output may list several modes; only the one in use gives the screen's size and rate.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    if (WaylandOutput* out = self(data)->findOutput(o)) {
        out->width = std::clamp(width, 0, int(kMaxOutputSide));
        out->height = std::clamp(height, 0, int(kMaxOutputSide));
        out->refreshMilliHz = std::clamp(refresh, 0, 1000000);
    }
}
// Nothing waits for done: geometry and mode values take effect as they arrive.
void outputDone(void*, wl_output*) {}
void outputScale(void*, wl_output*, int32_t) {}
const wl_output_listener kOutputListener = {
    .geometry = outputGeometry,
    .mode = outputMode,
    .done = outputDone,
    .scale = outputScale,
    .name = nullptr,  // bound at version 2: the names never come
    .description = nullptr};

void seatCapabilities(void* data, wl_seat*, uint32_t caps) { self(data)->seatCapabilities(caps); }
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

// The socket libwayland tries, for messages.
std::string socketTried() {
    // With WAYLAND_DISPLAY unset and XDG_RUNTIME_DIR=/run/user/1000 this gives
    // /run/user/1000/wayland-0. An absolute name is used alone, and an unset directory shows as
    // the variable's own name.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) name = "wayland-0";
    if (name[0] == '/') return name;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return std::string(dir && *dir ? dir : "$XDG_RUNTIME_DIR") + "/" + name;
}

}  // namespace

WaylandBackend::~WaylandBackend() { close(); }

void WaylandBackend::addGlobal(wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
    // Binds at the lower of the two versions, since asking for more than is advertised is a
    // protocol error: wl_compositor offered at 6 is bound at 4, one offered at 3 stays at 3.
    auto bind = [&](const wl_interface* iface, uint32_t want) {
        return wl_registry_bind(r, name, iface, std::min(version, want));
    };
    // The null check in each branch keeps the first global of a kind; a second one would otherwise
    // overwrite the proxy and leak it.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor_) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, kCompositorVersion));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !subcompositor_) {
        subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !wmBase_) {
        wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, kWmBaseVersion));
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !viewporter_) {
        viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 && !decorationManager_) {
        decorationManager_ = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, kSeatVersion));
        // Removal is announced by number alone, so the number is kept to recognise the seat later.
        seatName_ = name;
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && outputs_.size() < kMaxOutputs) {
        WaylandOutput out;
        out.output = static_cast<wl_output*>(bind(&wl_output_interface, kOutputVersion));
        out.name = name;
        // The listener finds its entry through outputs_. Events are delivered only when the queue
        // is dispatched, so the entry is in place before the first one comes.
        outputs_.push_back(out);
        wl_output_add_listener(out.output, &kOutputListener, this);
    }
}

void WaylandBackend::removeGlobal(uint32_t name) {
    if (seat_ && name == seatName_) {
        // Capabilities drop to none while the seat proxy still exists. With seat_ null afterwards,
        // addGlobal can take a seat that is announced later.
        seatCapabilities(0);
        wl_seat_destroy(seat_);
        seat_ = nullptr;
        return;
    }
    auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const WaylandOutput& o) { return o.name == name; });
    if (it != outputs_.end()) {
        wl_output_destroy(it->output);
        outputs_.erase(it);
    }
}

// The pointer refers into outputs_ and holds only until an output is added or removed.
WaylandOutput* WaylandBackend::findOutput(wl_output* output) {
    for (WaylandOutput& o : outputs_)
        if (o.output == output) return &o;
    return nullptr;
}

// Takes the first output whose current mode is known; one that has not yet told its size is passed
// over. Null means that no size is known.
const WaylandOutput* WaylandBackend::screenOutput() const {
    for (const WaylandOutput& o : outputs_)
        if (o.width > 0 && o.height > 0) return &o;
    return nullptr;
}

// Before any output has said, the size the toolkit assumes of a screen.
int WaylandBackend::screenWidth() const { return screenOutput() ? screenOutput()->width : 1280; }
int WaylandBackend::screenHeight() const { return screenOutput() ? screenOutput()->height : 1024; }

// Millimetres as the output says, or at 96 dpi where it says 0.
int WaylandBackend::screenWidthMM() const {
    const WaylandOutput* o = screenOutput();
    // One pixel at 96 dpi is 25.4/96 = 254/960 mm, and adding 480 rounds to the nearest: 1280
    // pixels give 325600 / 960 = 339 mm.
    return o && o->widthMM > 0 ? o->widthMM : (screenWidth() * 254 + 480) / 960;
}
int WaylandBackend::screenHeightMM() const {
    const WaylandOutput* o = screenOutput();
    return o && o->heightMM > 0 ? o->heightMM : (screenHeight() * 254 + 480) / 960;
}

// Connects, binds the globals, then starts EGL on the same connection. Each failure sets error and
// returns false; once the display exists, close() also undoes what was built so far.
bool WaylandBackend::open(const std::string&, bool, std::string& error) {
    socket_ = socketTried();
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        error = "no Wayland compositor to connect to at '" + quoteText(socket_) + "' (" + std::strerror(errno) +
                "); WAYLAND_DISPLAY names the socket; QUILLWIN_BACKEND=headless runs without a display server";
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    // The listener must be set before the first roundtrip, or the announcements of the globals
    // would be dispatched with nobody to bind them.
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        error = "lost connection to the Wayland compositor at '" + quoteText(socket_) + "' while starting";
        close();
        return false;
    }
    // Only these three are required. The seat, wl_shm, viewporter and decoration manager may stay
    // null, so code using them has to check.
    if (!compositor_ || !subcompositor_ || !wmBase_) {
        error = "the Wayland compositor at '" + quoteText(socket_) +
                "' offers no " + (!compositor_ ? "wl_compositor" : !subcompositor_ ? "wl_subcompositor" : "xdg_wm_base");
        close();
        return false;
    }
    using GetPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
    // The platform call is an extension and is looked up at run time. Where it is missing, dpy_ is
    // left alone and the test below reports the failure.
    auto getPlatformDisplay = reinterpret_cast<GetPlatformDisplay>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) dpy_ = getPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display_, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, &major, &minor)) {
        error = "cannot start EGL on the Wayland platform";
        // Cleared before close(), which would otherwise unbind and terminate a display that never
        // initialised.
        dpy_ = EGL_NO_DISPLAY;
        close();
        return false;
    }
    // EGL starts with OpenGL ES as its current API; without this call, contexts would be created
    // for ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL offers no desktop OpenGL";
        close();
        return false;
    }
    // libdecor is started only where the compositor offers no decoration manager.
    if (!decorationManager_) libdecor_ = startLibdecor(display_);
    // EGL configurations have no accumulation buffers: the toolkit keeps them.
    setAccumEmulationOffered(true);
    return true;
}

// Tears down in dependency order: windows, EGL, seat devices and cursors, libdecor, the globals,
// and the connection last. A repeated call returns at once because display_ is null by then.
void WaylandBackend::close() {
    if (!display_) return;
    setAccumEmulationOffered(false);
    // The context is released first, so that no window about to be destroyed is still current.
    if (dpy_ != EGL_NO_DISPLAY) eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    current_ = nullptr;
    // destroyWindow can remove several records at once, so the search starts afresh each round
    // instead of keeping an iterator. The loop ends only because each call takes at least one
    // record out.
    while (!records_.empty()) {
        // Top-levels take their subwindows with them.
        auto top = std::find_if(records_.begin(), records_.end(), [](WaylandWindow* w) { return !w->parent; });
        destroyWindow(asNative(top != records_.end() ? *top : records_.front()));
    }
    // EGL was started on display_, so it must end before the disconnect.
    if (dpy_ != EGL_NO_DISPLAY) eglTerminate(dpy_);
    dpy_ = EGL_NO_DISPLAY;
    shareContext_ = EGL_NO_CONTEXT;
    seatCapabilities(0);
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    cursorSurface_ = nullptr;
    cursorTheme_ = nullptr;
    stopLibdecor(libdecor_);
    libdecor_ = nullptr;
    for (WaylandOutput& o : outputs_) wl_output_destroy(o.output);
    outputs_.clear();
    if (seat_) wl_seat_destroy(seat_);
    if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (shm_) wl_shm_destroy(shm_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    seat_ = nullptr, decorationManager_ = nullptr, viewporter_ = nullptr, shm_ = nullptr, wmBase_ = nullptr;
    subcompositor_ = nullptr, compositor_ = nullptr, registry_ = nullptr;
    // Destroy requests are still in the send buffer here; disconnecting does not send them.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
    display_ = nullptr;
    // Events still waiting would name windows that no longer exist.
    queue_.clear();
}

// Unlike close(), this destroys nothing. glFinish needs a current context, and it comes before the
// flush so that requests it leads to are sent too.
void WaylandBackend::closeAtExit() {
    // Every request delivered; the compositor frees the rest with the connection.
    if (current_) glFinish();
    if (display_) wl_display_flush(display_);
}

// Without a connection the result is -1, a descriptor that poll ignores.
int WaylandBackend::connectionFd() const { return display_ ? wl_display_get_fd(display_) : -1; }

void WaylandBackend::connectionLost() {
    const int code = display_ ? wl_display_get_error(display_) : 0;
    // EPIPE and ECONNRESET say no more than that the other end is gone, so the message leaves them
    // out; another code, such as EPROTO after a protocol error, is named.
    if (code && code != EPIPE && code != ECONNRESET)
        fatal("lost connection to the Wayland compositor at '%s' (%s)", quoteText(socket_).c_str(), std::strerror(code));
    else
        fatal("lost connection to the Wayland compositor at '%s'", quoteText(socket_).c_str());
    // Control never comes back from here, and callers go on without checking for a lost
    // connection.
    std::exit(1);
}

// A display error is permanent in libwayland, so it is tested even when the call itself reported
// success.
void WaylandBackend::dispatchOrDie(int result) {
    if (result < 0 || wl_display_get_error(display_)) connectionLost();
}

void WaylandBackend::flush() {
    if (!display_) return;
    // A full socket (EAGAIN) empties as the compositor reads.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) connectionLost();
}

void WaylandBackend::pendingEvents(std::vector<Event>& out) {
    if (!display_) return;
    while (wl_display_prepare_read(display_) != 0) dispatchOrDie(wl_display_dispatch_pending(display_));
    // Requests go out before the socket is looked at, so the compositor isn't left waiting for
    // them while we wait for its answers.
    flush();
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    // The zero timeout keeps this from blocking. A hang-up also makes poll return above 0, so the
    // read then runs into the error and reports it; an interrupted poll returns -1 and cancels.
    if (poll(&fd, 1, 0) > 0) {
        dispatchOrDie(wl_display_read_events(display_));
    } else {
        // A successful prepare_read must be matched by a read or a cancel, or other threads
        // reading this display would wait on it.
        wl_display_cancel_read(display_);
    }
    // Reading only sorts events into queues; the listeners run here and fill queue_.
    dispatchOrDie(wl_display_dispatch_pending(display_));
    if (keyboard_) keyboard_->dispatchDueRepeats();
    presentPendingFrames();
    if (menuHooks_ && menuHooks_->paintPending()) {
        menuHooks_->paintPendingLevels();
        // The menus were painted after the earlier flush, so their requests need one of their own.
        flush();
    }
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

// Tells the main loop of work that polling the socket would not reveal: queued events, menus to
// paint, repeats due, or events already read into libwayland's queue.
bool WaylandBackend::hasBufferedEvents() {
    if (!queue_.empty()) return true;
    if (!display_) return false;
    if (menuHooks_ && menuHooks_->paintPending()) return true;
    if (keyboard_ && keyboard_->repeatDue()) return true;
    // EGL reads the socket for its own queue; ours may have been filled so.
    if (wl_display_prepare_read(display_) != 0) return true;
    // The prepare was only a probe for an empty queue, so the intention to read is withdrawn.
    wl_display_cancel_read(display_);
    return false;
}

// Copies the id and serial, not the window's address, so the event can outlast the window. Callers
// fill further fields through queue_.back().
void WaylandBackend::queue(EventType type, const WaylandWindow& w) {
    Event e;
    e.type = type;
    e.window = w.id;
    e.serial = w.serial;
    queue_.push_back(e);
}

void WaylandBackend::queueConfigure(const WaylandWindow& w) {
    queue(EventType::Configure, w);
    Event& e = queue_.back();
    // Only subwindows get a position; xdg-shell never tells a client where its top-level is.
    if (w.parent) e.x = w.x, e.y = w.y;
    e.width = w.width;
    e.height = w.height;
}

// Every window up to the top must be shown, and the top-level also configured: a shown subwindow
// in an unconfigured top-level is not viewable.
bool WaylandBackend::viewable(const WaylandWindow& w) const {
    for (const WaylandWindow* v = &w; v; v = v->parent)
        if (!v->shown || (!v->parent && !v->configured)) return false;
    return true;
}

// The window is on the screen (a top-level once configured): it and what
// is shown inside it become viewable and get drawn.
void WaylandBackend::queueShown(WaylandWindow& w) {
    // Configure and Map are queued even inside a hidden parent; Visibility and Expose wait until
    // the whole chain is viewable.
    queueConfigure(w);
    queue(EventType::Map, w);
    if (!viewable(w)) return;
    // Parents are handled before their children. A hidden child is not pushed, so nothing below it
    // is exposed either, even if marked shown.
    std::vector<WaylandWindow*> todo{&w};
    while (!todo.empty()) {
        WaylandWindow* v = todo.back();
        todo.pop_back();
        queue(EventType::Visibility, *v);
        queue_.back().a = GLUT_FULLY_RETAINED;
        queue(EventType::Expose, *v);
        for (WaylandWindow* c : v->children)
            if (c->shown) todo.push_back(c);
    }
}

}  // namespace qw::wayland
