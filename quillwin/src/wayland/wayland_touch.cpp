/*
 * Passes a wl_touch's events to TouchFrames, with the WaylandTouch itself as the listener's data.
 * Only a down event names a surface, so onDown looks up the window id there; motion and up carry
 * just the contact id, and frame and cancel carry neither.
 */
#include "wayland_touch.h"

#include <wayland-client.h>

namespace qw::wayland {

namespace {

WaylandTouch* self(void* data) { return static_cast<WaylandTouch*>(data); }

void down(void* data, wl_touch*, uint32_t, uint32_t, wl_surface* surface, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    self(data)->onDown(surface, id, x, y);
}
void up(void* data, wl_touch*, uint32_t, uint32_t, int32_t id) { self(data)->frames().up(id); }
void motion(void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    self(data)->frames().motion(id, x, y);
}
void frame(void* data, wl_touch*) { self(data)->frames().frame(); }
void cancel(void* data, wl_touch*) { self(data)->frames().cancel(); }
// Contact shape and orientation have no callback to reach.
void shape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void orientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

const wl_touch_listener kListener = {down, up, motion, frame, cancel, shape, orientation};

}  // namespace

WaylandTouch::WaylandTouch(wl_touch* touch, TouchFrames::EventSink sink, SurfaceLookup windowOf)
    : touch_(touch), windowOf_(std::move(windowOf)), frames_(std::move(sink)) {
    if (touch_)
        wl_touch_add_listener(touch_, &kListener, this);
}

// Release tells the compositor the object is gone, but exists only from version 3; below that,
// only the client's proxy can be destroyed.
WaylandTouch::~WaylandTouch() {
    if (!touch_)
        return;
    if (wl_touch_get_version(touch_) >= WL_TOUCH_RELEASE_SINCE_VERSION)
        wl_touch_release(touch_);
    else
        wl_touch_destroy(touch_);
}

// A null surface or an empty lookup gives window 0, meaning none. Coordinates stay in 24.8 fixed
// point, as in motion: 10.5 arrives as 2688.
void WaylandTouch::onDown(wl_surface* surface, int32_t id, int32_t x, int32_t y) {
    frames_.down(surface && windowOf_ ? windowOf_(surface) : 0, id, x, y);
}

}  // namespace qw::wayland
