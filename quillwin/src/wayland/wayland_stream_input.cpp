// A device stream's keys, pointer and close requests. A Wayland client
// cannot feed the compositor's seat, so they take the path the seat's own
// input takes: keys to the keyboard's focus, the pointer within the focused
// top-level (whose screen position is unknown, so the stream's screen is
// that top-level's coordinates), close as the compositor's.
#include <ranges>

#include "wayland_backend.h"

namespace qw::wayland {

namespace {

bool contains(const WaylandWindow& w, int x, int y) { return x >= 0 && y >= 0 && x < w.width && y < w.height; }

}  // namespace

// The keyboard's focus; without one, the top-level the pointer is in, or
// the newest shown one.
WaylandWindow* WaylandBackend::streamToplevel() const {
    const int focus = keyboard_ ? keyboard_->focus() : 0;
    WaylandWindow* newest = nullptr;
    for (WaylandWindow* w : records_) {
        if (w->parent || !viewable(*w)) continue;
        if (w->id == focus) return w;
        newest = w;
    }
    if (pointerIn_) {
        WaylandWindow* top = pointerIn_;
        while (top->parent) top = top->parent;
        return top;
    }
    return newest;
}

// The innermost shown window at (x, y) in top's coordinates; null outside it.
WaylandWindow* WaylandBackend::streamWindowAt(WaylandWindow& top, int x, int y) const {
    if (!contains(top, x, y)) return nullptr;
    WaylandWindow* at = &top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (WaylandWindow* c : at->children | std::views::reverse)  // topmost first
            if (c->shown && contains(*c, x - c->x, y - c->y)) {
                x -= c->x;
                y -= c->y;
                at = c;
                deeper = true;
                break;
            }
    }
    return at;
}

void WaylandBackend::streamPointerMove(int x, int y) {
    WaylandWindow* top = streamToplevel();
    if (!top) return;
    // A held button keeps the pointer with its window, as the compositor does.
    WaylandWindow* under = pointerIn_ && (buttonsHeld_ & 7) ? pointerIn_ : streamWindowAt(*top, x, y);
    int ox = 0, oy = 0;
    if (under) originInToplevel(*under, ox, oy);
    double sx = 0, sy = 0;
    if (under) programToSurface(under->view, x - ox, y - oy, sx, sy);
    if (under != pointerIn_) {
        if (pointerIn_) {
            queue(EventType::Leave, *pointerIn_);
            queue_.back().modifiers = heldModifiers();
        }
        pointerIn_ = under;
        pointerSurface_ = under ? under->surface : nullptr;
        pointerX_ = sx;
        pointerY_ = sy;
        if (!under) return;
        pointerBehindMenu_ = 0;
        queue(EventType::Enter, *under);
        Event& e = queue_.back();
        surfaceToProgram(under->view, sx, sy, e.x, e.y);
        e.modifiers = heldModifiers();
    }
    if (!under) return;
    pointerMotion(0, sx, sy);
}

void WaylandBackend::streamButton(const SyntheticInput& in) {
    const bool press = in.kind == SyntheticInput::Kind::ButtonPress;
    Event e;
    if (!streamButtonEvent(in.button, press, e)) return;
    const bool wheel = e.type == EventType::Wheel;
    if (menuHooks_ && menuHooks_->menuOpen()) {
        if (wheel) return;  // the menu's, and it does nothing with them
        buttonsHeld_ = press ? buttonsHeld_ | 1 << e.button : buttonsHeld_ & ~(1 << e.button);
        menuHooks_->takeButton(pointerSurface_, unsigned(in.button), press, pointerX_, pointerY_, queue_);
        return;
    }
    if (!pointerIn_) return;
    e.window = pointerIn_->id;
    e.serial = pointerIn_->serial;
    surfaceToProgram(pointerIn_->view, pointerX_, pointerY_, e.x, e.y);
    e.buttons = buttonsHeld_ & 7;  // the mask before the change, as X reports it
    e.modifiers = heldModifiers();
    queue_.push_back(e);
    if (!wheel) buttonsHeld_ = press ? buttonsHeld_ | 1 << e.button : buttonsHeld_ & ~(1 << e.button);
}

void WaylandBackend::streamKey(const SyntheticInput& in) {
    const bool press = in.kind == SyntheticInput::Kind::KeyPress;
    StreamKey k;
    if (!streamKeys_.apply(in, keyboard_ ? keyboard_->glutModifiers() : 0, k)) return;
    // An open menu sees every key first; the stream's keys have no key code.
    if (keyFilter_ && keyFilter_(0, uint32_t(in.keysym), press)) return;
    WaylandWindow* top = streamToplevel();
    if (!k.known || !top) return;
    Event e;
    e.type = press ? EventType::KeyDown : EventType::KeyUp;
    keyTarget(top->id, e.window, e.x, e.y);
    k.fill(e);
    deliver(e);
}

void WaylandBackend::injectInput(const SyntheticInput& in) {
    switch (in.kind) {
    case SyntheticInput::Kind::KeyPress:
    case SyntheticInput::Kind::KeyRelease: streamKey(in); break;
    case SyntheticInput::Kind::PointerMove: streamPointerMove(in.x, in.y); break;
    case SyntheticInput::Kind::ButtonPress:
    case SyntheticInput::Kind::ButtonRelease: streamButton(in); break;
    case SyntheticInput::Kind::WindowClose:
        for (WaylandWindow* w : records_)
            if (w->id == in.window && !w->parent) closeRequested(*w);
        break;
    }
}

}  // namespace qw::wayland
