// What the Wayland backend asks of an open pop-up menu (wayland_menus.cpp):
// while one is open, the pointer's motion and buttons go to it instead of
// the program, wherever the compositor sends them, and its levels are
// painted from the event loop.
#pragma once

#include <vector>

#include "core/event.h"

struct wl_surface;

namespace qw::wayland {

class WaylandMenuHooks {
public:
    virtual ~WaylandMenuHooks() = default;
    // The pointer at (x, y) on surface (a window's or a level's), surface
    // coordinates. True when a menu is open and took it.
    virtual bool takeMotion(wl_surface* surface, double x, double y) = 0;
    // button in X's numbering (1 left .. 3 right, 4 and up the rest).
    virtual bool takeButton(wl_surface* surface, unsigned button, bool press, double x, double y,
                            std::vector<Event>& out) = 0;
    // True while a menu is open: wheel steps are the menu's, and do nothing.
    virtual bool menuOpen() const = 0;
    // Levels that wait for a paint they can take now.
    virtual bool paintPending() const = 0;
    virtual void paintPendingLevels() = 0;
};

}  // namespace qw::wayland
