// Keyboard, pointer and close requests from a device stream, delivered as
// a window system delivers its own: crossings, motion, buttons, wheels and
// keys to the window under the pointer, within the focused one, or to the
// open pop-up menu, which has them all as if it had grabbed them.
#include "core/stream_keys.h"
#include "headless_backend.h"
#include "quillwin/quillwin.h"

namespace qw::headless {

namespace {

int glutButtonMask(int held) {
    return (held & 1 ? 1 : 0) | (held & 2 ? 2 : 0) | (held & 4 ? 4 : 0);  // left, middle, right
}

}  // namespace

HeadlessWindow* HeadlessBackend::findById(int id) const {
    for (HeadlessWindow* w : records_)
        if (w->id == id && w->config) return w;
    return nullptr;
}

HeadlessWindow* HeadlessBackend::focusWindow() const {
    if (grab_) return grab_;
    if (focus_) return focus_;
    return topLevels_.empty() ? nullptr : topLevels_.back();
}

// Device callbacks go to the focus window as the core knows it: it is told
// whenever the window keys go to changes, as X tells it with focus events.
void HeadlessBackend::reportFocus() {
    HeadlessWindow* now = focusWindow();
    if (now == focusReported_) return;
    if (focusReported_) queue(EventType::FocusOut, *focusReported_);
    if (now) queue(EventType::FocusIn, *now);
    focusReported_ = now;
}

void HeadlessBackend::crossTo(HeadlessWindow* under) {
    if (under == pointerIn_) return;
    if (pointerIn_) queue(EventType::Leave, *pointerIn_), queue_.back().modifiers = keys_.modifiers();
    if (under) queue(EventType::Enter, *under), queue_.back().modifiers = keys_.modifiers();
    pointerIn_ = under;
}

void HeadlessBackend::pointerMoved(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    // An open menu has the pointer: no window sees it move or cross.
    if (menuHooks_ && menuHooks_->takeMotion(x, y)) return;
    HeadlessWindow* under = windowAt(x, y);
    crossTo(under);
    HeadlessWindow* to = buttonOwner_ ? buttonOwner_ : under;
    if (!to) return;
    int ox, oy;
    screenOrigin(*to, ox, oy);
    queue(EventType::Motion, *to);
    Event& e = queue_.back();
    e.x = x - ox;
    e.y = y - oy;
    e.buttons = glutButtonMask(buttonsHeld_);
    e.modifiers = keys_.modifiers();
}

void HeadlessBackend::deliverButton(const SyntheticInput& in) {
    if (in.button < 1 || in.button > 9) return;
    const bool press = in.kind == SyntheticInput::Kind::ButtonPress;
    const int bit = 1 << (in.button - 1);
    // A release whose press closed the menu is the menu's too, as under X's
    // grab, which lasts until that button is up.
    const bool menus = menuHooks_ && menuHooks_->takeButton(unsigned(in.button), press, pointerX_, pointerY_, queue_);
    if (menus || (!press && (menuButtons_ & bit))) {
        // The press that opened the menu is over once the menu has its release.
        buttonsHeld_ = press ? buttonsHeld_ | bit : buttonsHeld_ & ~bit;
        menuButtons_ = press ? menuButtons_ | bit : menuButtons_ & ~bit;
        if ((buttonsHeld_ & ~0x78) == 0) buttonOwner_ = nullptr;
        return;
    }
    HeadlessWindow* to = buttonOwner_ ? buttonOwner_ : windowAt(pointerX_, pointerY_);
    if (press && !buttonOwner_ && to) {
        HeadlessWindow* top = to;
        while (top->parent) top = top->parent;
        focus_ = top;
        raiseWindow(top);
        reportFocus();
    }
    if (to) {
        int ox, oy;
        screenOrigin(*to, ox, oy);
        Event e;
        e.window = to->id;
        e.serial = to->serial;
        e.x = pointerX_ - ox;
        e.y = pointerY_ - oy;
        e.modifiers = keys_.modifiers();
        e.buttons = glutButtonMask(buttonsHeld_);
        if (streamButtonEvent(in.button, press, e)) queue_.push_back(e);
    }
    if (press)
        buttonsHeld_ |= bit;
    else
        buttonsHeld_ &= ~bit;
    // A press holds the pointer for its window until every button is up.
    if (press && !buttonOwner_ && (in.button <= 3 || in.button >= 8)) buttonOwner_ = to;
    if ((buttonsHeld_ & ~0x78) == 0) buttonOwner_ = nullptr;
}

void HeadlessBackend::deliverKey(const SyntheticInput& in) {
    const bool press = in.kind == SyntheticInput::Kind::KeyPress;
    StreamKey k;
    if (!keys_.apply(in, 0, k)) return;  // a release of a key that is not down
    // Keys pressed while a menu is open stay the menu's until released.
    if (menuHooks_ && menuHooks_->takeKey(in.keysym, press, pointerX_, pointerY_, queue_)) return;
    if (!k.known) return;
    HeadlessWindow* focus = focusWindow();
    if (!focus) return;
    // Within the focused window, keys go to the window under the pointer.
    HeadlessWindow* to = focus;
    for (HeadlessWindow* v = pointerIn_; v; v = v->parent)
        if (v == focus) {
            to = pointerIn_;
            break;
        }
    int ox, oy;
    screenOrigin(*to, ox, oy);
    queue(press ? EventType::KeyDown : EventType::KeyUp, *to);
    Event& e = queue_.back();
    k.fill(e);
    e.x = pointerX_ - ox;
    e.y = pointerY_ - oy;
}

void HeadlessBackend::injectInput(const SyntheticInput& in) { input_.push_back(in); }

void HeadlessBackend::deliver(const SyntheticInput& in) {
    switch (in.kind) {
    case SyntheticInput::Kind::KeyPress:
    case SyntheticInput::Kind::KeyRelease: deliverKey(in); break;
    case SyntheticInput::Kind::PointerMove: pointerMoved(in.x, in.y); break;
    case SyntheticInput::Kind::ButtonPress:
    case SyntheticInput::Kind::ButtonRelease: deliverButton(in); break;
    case SyntheticInput::Kind::WindowClose:
        if (HeadlessWindow* w = findById(in.window); w && !w->parent) queue(EventType::CloseRequest, *w);
        break;
    }
}

// Queued behind the input already read, as the window system puts its warp
// behind the events it has sent: a press and its release both land where
// they were made, and the motion to the new place comes after them.
void HeadlessBackend::warpPointer(NativeWindow* window, int x, int y) {
    HeadlessWindow* w = asHeadless(window);
    if (!w) return;
    int ox, oy;
    screenOrigin(*w, ox, oy);
    SyntheticInput move;
    move.kind = SyntheticInput::Kind::PointerMove;
    move.x = ox + x;
    move.y = oy + y;
    input_.push_back(move);
}

}  // namespace qw::headless
