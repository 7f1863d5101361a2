// A seat's wl_touch, delivered through TouchFrames.
#pragma once

#include <functional>

#include "touch_frames.h"

struct wl_touch;
struct wl_surface;

namespace qw::wayland {

class WaylandTouch {
public:
    using SurfaceLookup = std::function<int(wl_surface*)>;  // toolkit window id, 0 for none

    // Listens on touch, which it releases or destroys when it goes.
    WaylandTouch(wl_touch* touch, TouchFrames::EventSink sink, SurfaceLookup windowOf);
    ~WaylandTouch();
    WaylandTouch(const WaylandTouch&) = delete;
    WaylandTouch& operator=(const WaylandTouch&) = delete;

    // From the backend when a toolkit window is destroyed.
    void windowGone(int window) { frames_.windowGone(window); }

    // Listener entry points (public for the C listener table).
    void onDown(wl_surface* surface, int32_t id, int32_t x, int32_t y);
    TouchFrames& frames() { return frames_; }

private:
    wl_touch* touch_;
    SurfaceLookup windowOf_;
    TouchFrames frames_;
};

}  // namespace qw::wayland
