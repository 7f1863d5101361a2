// The seat: its capabilities as they come and go, the pointer (crossings
// per surface, motion, buttons, wheel steps) and the cursor shapes from the
// cursor theme.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wayland_backend.h"

#include <wayland-cursor.h>

#include "core/report.h"
#include "quillwin/quillwin.h"

namespace qw::wayland {

namespace {

// The listener functions only turn wl_fixed_t into double and pass the event on. They reach the
// backend through waylandBackend(), so the user data given to wl_pointer_add_listener is not read.
void pointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    waylandBackend().pointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface* surface) { waylandBackend().pointerLeave(surface); }
void pointerMotion(void*, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    waylandBackend().pointerMotion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void pointerButton(void*, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
    waylandBackend().pointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void pointerAxis(void*, wl_pointer*, uint32_t time, uint32_t axis, wl_fixed_t value) {
    waylandBackend().pointerAxis(time, axis, wl_fixed_to_double(value));
}
void pointerFrame(void*, wl_pointer*) { waylandBackend().pointerFrame(); }
// Empty but present: libwayland calls through the listener table, and an event that finds a null
// entry there ends the program.
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t steps) { waylandBackend().pointerAxisDiscrete(axis, steps); }
const wl_pointer_listener kPointerListener = {.enter = pointerEnter,
                                              .leave = pointerLeave,
                                              .motion = pointerMotion,
                                              .button = pointerButton,
                                              .axis = pointerAxis,
                                              .frame = pointerFrame,
                                              .axis_source = pointerAxisSource,
                                              .axis_stop = pointerAxisStop,
                                              .axis_discrete = pointerAxisDiscrete,
                                              .axis_value120 = nullptr};  // bound at version 5: never comes

// Continuous scrolling without discrete steps: this much motion is one step,
// as a wheel's click gives.
constexpr double kAxisPerStep = 10.0;
// Bounds how many Wheel events one axis can queue for one frame, however large the sum of its
// steps.
constexpr int kMaxStepsPerFrame = 64;

// The interface's shapes as cursor theme names, the first that the theme has.
const char* const* shapeNames(int shape) {
    // Each list ends with nullptr, where the search in applyCursor stops, and names left_ptr as
    // its last resort.
    static const char* const rightArrow[] = {"right_ptr", "default", "left_ptr", nullptr};
    static const char* const leftArrow[] = {"left_ptr", "default", nullptr};
    static const char* const info[] = {"hand1", "pointer", "hand2", "left_ptr", nullptr};
    static const char* const destroy[] = {"pirate", "not-allowed", "X_cursor", "left_ptr", nullptr};
    static const char* const help[] = {"question_arrow", "help", "left_ptr", nullptr};
    static const char* const cycle[] = {"exchange", "all-scroll", "fleur", "left_ptr", nullptr};
    static const char* const spray[] = {"spraycan", "crosshair", "left_ptr", nullptr};
    static const char* const wait[] = {"watch", "wait", "left_ptr", nullptr};
    static const char* const text[] = {"xterm", "text", "left_ptr", nullptr};
    static const char* const crosshair[] = {"crosshair", "cross", "left_ptr", nullptr};
    static const char* const upDown[] = {"sb_v_double_arrow", "ns-resize", "left_ptr", nullptr};
    static const char* const leftRight[] = {"sb_h_double_arrow", "ew-resize", "left_ptr", nullptr};
    static const char* const top[] = {"top_side", "n-resize", "left_ptr", nullptr};
    static const char* const bottom[] = {"bottom_side", "s-resize", "left_ptr", nullptr};
    static const char* const left[] = {"left_side", "w-resize", "left_ptr", nullptr};
    static const char* const right[] = {"right_side", "e-resize", "left_ptr", nullptr};
    static const char* const topLeft[] = {"top_left_corner", "nw-resize", "left_ptr", nullptr};
    static const char* const topRight[] = {"top_right_corner", "ne-resize", "left_ptr", nullptr};
    static const char* const bottomRight[] = {"bottom_right_corner", "se-resize", "left_ptr", nullptr};
    static const char* const bottomLeft[] = {"bottom_left_corner", "sw-resize", "left_ptr", nullptr};
    switch (shape) {
    case GLUT_CURSOR_RIGHT_ARROW: return rightArrow;
    case GLUT_CURSOR_INFO: return info;
    case GLUT_CURSOR_DESTROY: return destroy;
    case GLUT_CURSOR_HELP: return help;
    case GLUT_CURSOR_CYCLE: return cycle;
    case GLUT_CURSOR_SPRAY: return spray;
    case GLUT_CURSOR_WAIT: return wait;
    case GLUT_CURSOR_TEXT: return text;
    case GLUT_CURSOR_CROSSHAIR:
    case GLUT_CURSOR_FULL_CROSSHAIR: return crosshair;
    case GLUT_CURSOR_UP_DOWN: return upDown;
    case GLUT_CURSOR_LEFT_RIGHT: return leftRight;
    case GLUT_CURSOR_TOP_SIDE: return top;
    case GLUT_CURSOR_BOTTOM_SIDE: return bottom;
    case GLUT_CURSOR_LEFT_SIDE: return left;
    case GLUT_CURSOR_RIGHT_SIDE: return right;
    case GLUT_CURSOR_TOP_LEFT_CORNER: return topLeft;
    case GLUT_CURSOR_TOP_RIGHT_CORNER: return topRight;
    case GLUT_CURSOR_BOTTOM_RIGHT_CORNER: return bottomRight;
    case GLUT_CURSOR_BOTTOM_LEFT_CORNER: return bottomLeft;
    // Takes GLUT_CURSOR_LEFT_ARROW and values unknown here. GLUT_CURSOR_NONE does not come this
    // far, since applyCursor handles it first.
    default: return leftArrow;
    }
}

// X's numbering, as the core counts buttons: left, middle, right, then the
// side buttons after the wheel's four.
int buttonNumber(uint32_t code) {
    // Counted from 0, because the result is also the button's bit in buttonsHeld_: BTN_RIGHT gives
    // 2 and so the mask 4. A code not listed gives -1, which pointerButton must drop before it
    // shifts by it.
    switch (code) {
    case BTN_LEFT: return 0;
    case BTN_MIDDLE: return 1;
    case BTN_RIGHT: return 2;
    case BTN_SIDE: return 3;
    case BTN_EXTRA: return 4;
    case BTN_FORWARD: return 5;
    case BTN_BACK: return 6;
    case BTN_TASK: return 7;
    default: return -1;
    }
}

// Unset, not a number, or outside 1 to 256 gives 24: "48" is taken as 48, while "512" and "big"
// both end as 24.
int cursorSize() {
    const char* size = std::getenv("XCURSOR_SIZE");
    int n = size ? std::atoi(size) : 0;
    return n > 0 && n <= 256 ? n : 24;
}

}  // namespace

// Compares the announced capabilities with the objects that exist, so a repeated announcement
// changes nothing. A device is made when its bit appears and dropped when the bit goes, each kind
// independently of the others.
void WaylandBackend::seatCapabilities(uint32_t caps) {
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !pointer_ && seat_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!pointer && pointer_) {
        releasePointer();
    }
    // Gives 0 for a surface that belongs to none of the windows, so 0 must never be a window's id.
    auto windowOf = [this](wl_surface* surface) {
        const WaylandWindow* w = findBySurface(surface);
        return w ? w->id : 0;
    };
    // A keyboard that comes back is a new one, with a keymap of its own.
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !keyboard_ && seat_) {
        keyboard_ = std::make_unique<WaylandKeyboard>(
            wl_seat_get_keyboard(seat_), [this](const Event& e) { deliver(e); }, windowOf,
            [this](int focus, int& window, int& x, int& y) { keyTarget(focus, window, x, y); });
        // The filter is kept in the backend, so one set before this keyboard came, or while an
        // earlier one was there, holds for it too.
        keyboard_->setKeyFilter(keyFilter_);
    } else if (!keyboard && keyboard_) {
        keyboard_.reset();
    }
    const bool touch = caps & WL_SEAT_CAPABILITY_TOUCH;
    if (touch && !touch_ && seat_) {
        touch_ = std::make_unique<WaylandTouch>(wl_seat_get_touch(seat_), [this](const Event& e) { deliver(e); },
                                                windowOf);
    } else if (!touch && touch_) {
        touch_.reset();
    }
    seatCaps_ = caps;
}

// Input from the keyboard and touch objects, stamped with the window's
// serial as the pointer's events are.
void WaylandBackend::deliver(Event e) {
    // The window is looked up by id, and an event whose window has no record any more is dropped
    // here.
    for (const WaylandWindow* w : records_)
        if (w->id == e.window) {
            e.serial = w->serial;
            queue_.push_back(e);
            return;
        }
}

// Keys typed into a top-level go to its window under the pointer, as X
// sends them, with the pointer's position there.
void WaylandBackend::keyTarget(int focus, int& window, int& x, int& y) const {
    // The answer when nothing better is found below: the focused window itself, at its corner (0,
    // 0).
    window = focus;
    x = y = 0;
    if (!pointerIn_) {
        const WaylandWindow* behind = nullptr;
        // pointerBehindMenu_ is an id, not a pointer, so a window gone since the menu closed is
        // just not found, and the keys stay with the focus.
        for (const WaylandWindow* w : records_)
            if (pointerBehindMenu_ && w->id == pointerBehindMenu_) behind = w;
        const WaylandWindow* top = behind;
        while (top && top->parent) top = top->parent;
        // The window behind the menu counts only if it lies in the focused top-level; keys are
        // never moved to another top-level's window.
        if (top && top->id == focus) {
            window = behind->id;
            x = behindMenuX_;
            y = behindMenuY_;
        }
        return;
    }
    const WaylandWindow* top = pointerIn_;
    while (top->parent) top = top->parent;
    // The pointer is over another top-level than the one with the focus, so its position means
    // nothing to these keys.
    if (top->id != focus) return;
    window = pointerIn_->id;
    surfaceToProgram(pointerIn_->view, pointerX_, pointerY_, x, y);
}

void WaylandBackend::setGlobalKeyRepeat(int mode) {
    if (keyboard_) keyboard_->setRepeatMode(mode);
}

void WaylandBackend::setKeyFilter(XkbKeyboard::KeyFilter filter) {
    // Stored first and passed on from the member, because the parameter is empty of use once moved
    // from. An empty filter, as the menu's destructor gives, takes the old one away.
    keyFilter_ = std::move(filter);
    if (keyboard_) keyboard_->setKeyFilter(keyFilter_);
}

// Not owned: the menu sets itself here when built and must set null before it goes, since the
// pointer handlers call through this at any event.
void WaylandBackend::setMenuHooks(WaylandMenuHooks* hooks) { menuHooks_ = hooks; }

// The position is filled in even when the result is null, and is then only the last one known, so
// callers must test the surface first.
wl_surface* WaylandBackend::pointerSurface(double& x, double& y) const {
    x = pointerX_;
    y = pointerY_;
    return pointerSurface_;
}

void WaylandBackend::releasePointer() {
    // Queued while pointerIn_ still names the window; no leave event will come from a pointer that
    // is gone.
    if (pointerIn_) queue(EventType::Leave, *pointerIn_);
    pointerIn_ = nullptr;
    pointerSurface_ = nullptr;
    // The releases of buttons still down will not arrive either, and their bits would otherwise
    // stay set for the next pointer.
    buttonsHeld_ = 0;
    if (pointer_) {
        // The release request tells the compositor too; a pointer bound at an older version does
        // not have it and can only be destroyed on this side.
        if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(pointer_);
        else
            wl_pointer_destroy(pointer_);
    }
    // seatCapabilities takes null as the sign that it may make a new pointer.
    pointer_ = nullptr;
}

void WaylandBackend::pointerEnter(uint32_t serial, wl_surface* surface, double x, double y) {
    // applyCursor needs this serial: the compositor ignores a cursor request that does not carry
    // the latest enter's.
    pointerSerial_ = serial;
    pointerX_ = x;
    pointerY_ = y;
    pointerSurface_ = surface;
    // A null surface is a closed menu's, which the compositor still shows
    // for a moment; any other tells where the pointer really is.
    if (surface) pointerBehindMenu_ = 0;
    WaylandWindow* w = findBySurface(surface);
    // No Leave when the pointer comes back to the window it already counted as in.
    if (pointerIn_ && pointerIn_ != w) queue(EventType::Leave, *pointerIn_);
    pointerIn_ = w;
    // Only tells an open menu where the pointer is now; the crossing below is queued either way.
    if (menuHooks_) menuHooks_->takeMotion(surface, x, y);
    if (!w) return;
    queue(EventType::Enter, *w);
    Event& e = queue_.back();
    surfaceToProgram(w->view, x, y, e.x, e.y);
    e.modifiers = heldModifiers();
    // The move that brought the pointer in is a motion there too, as X
    // reports it after the crossing.
    const Event entered = e;
    // From here on the copy is read, not e: queueing another event can move the queue's storage
    // and leave e dangling.
    queue(EventType::Motion, *w);
    Event& m = queue_.back();
    m.x = entered.x;
    m.y = entered.y;
    m.buttons = buttonsHeld_;
    m.modifiers = entered.modifiers;
    // The cursor is undefined after each enter until the client sets it, so this is needed even if
    // the shape has not changed.
    applyCursor();
}

void WaylandBackend::pointerLeave(wl_surface* surface) {
    // Compared first, so that a leave for some other surface does not wipe out the current one.
    if (surface == pointerSurface_) pointerSurface_ = nullptr;
    WaylandWindow* w = findBySurface(surface);
    if (w && w == pointerIn_ && pointerBehindMenu_) {
        // Onto the menu just closed over this top-level, not out of it.
        pointerIn_ = nullptr;
    } else if (w && w == pointerIn_) {
        queue(EventType::Leave, *w);
        queue_.back().modifiers = heldModifiers();
        pointerIn_ = nullptr;
    }
}

void WaylandBackend::pointerMotion(uint32_t time, double x, double y) {
    // Stored before the menu is asked, because the menu's own pointer query reads the position
    // back through pointerSurface.
    pointerX_ = x;
    pointerY_ = y;
    if (menuHooks_ && menuHooks_->takeMotion(pointerSurface_, x, y)) return;
    if (!pointerIn_) return;
    queue(EventType::Motion, *pointerIn_);
    Event& e = queue_.back();
    surfaceToProgram(pointerIn_->view, x, y, e.x, e.y);
    e.buttons = buttonsHeld_;
    e.modifiers = heldModifiers();
    e.time = time;
}

void WaylandBackend::pointerButton(uint32_t serial, uint32_t time, uint32_t code, bool press) {
    // Recorded ahead of every early return, and for presses only: a menu's first level grabs the
    // seat with the serial of the press that opened it.
    if (press) pressSerial_ = serial;
    const int button = buttonNumber(code);
    if (button < 0) return;
    if (menuHooks_ && menuHooks_->menuOpen()) {
        // The menu's: the program sees neither half.
        if (press)
            buttonsHeld_ |= 1 << button;
        else
            buttonsHeld_ &= ~(1 << button);
        // The mask above is kept up to date during a menu too, and before this call, since the
        // menu can ask which buttons are held. The menu counts from 1, hence the + 1: left is 0
        // here and 1 there. Events it produces go straight into the queue.
        menuHooks_->takeButton(pointerSurface_, unsigned(button) + 1, press, pointerX_, pointerY_, queue_);
        return;
    }
    if (!pointerIn_) return;
    // The mask before the change, as X reports it.
    queue(press ? EventType::ButtonDown : EventType::ButtonUp, *pointerIn_);
    Event& e = queue_.back();
    e.button = button;
    surfaceToProgram(pointerIn_->view, pointerX_, pointerY_, e.x, e.y);
    // Just the left, middle and right bits. If right is pressed while left is held, the event
    // carries 1 and buttonsHeld_ becomes 5 afterwards.
    e.buttons = buttonsHeld_ & 7;
    e.modifiers = heldModifiers();
    e.time = time;
    if (press)
        buttonsHeld_ |= 1 << button;
    else
        buttonsHeld_ &= ~(1 << button);
}

void WaylandBackend::pointerAxis(uint32_t time, uint32_t axis, double value) {
    // The axis indexes two-element arrays: 0 is vertical, 1 horizontal.
    if (axis > 1 || !std::isfinite(value)) return;
    axisValue_[axis] += value;
    // Older pointers send no frame event, so each axis event must close its own frame or the
    // scrolling would pile up unseen.
    if (!pointer_ || wl_pointer_get_version(pointer_) < WL_POINTER_FRAME_SINCE_VERSION) pointerFrame();
}

void WaylandBackend::pointerAxisDiscrete(uint32_t axis, int32_t steps) {
    if (axis > 1) return;
    // Makes pointerFrame count these steps instead of the continuous value; several in one frame
    // add up.
    axisDiscrete_[axis] = true;
    axisSteps_[axis] += steps;
}

// A frame's scrolling as wheel steps: up and right are +1, as X's buttons
// 4 and 7 give.
void WaylandBackend::pointerFrame() {
    for (int axis = 0; axis < 2; ++axis) {
        int steps = axisSteps_[axis];
        if (!axisDiscrete_[axis]) {
            // Rounds toward zero and keeps the rest for later frames: 25 gives 2 steps and leaves
            // 5, and -25 gives -2 and leaves -5. Slow scrolling thus still adds up to a step.
            steps = int(axisValue_[axis] / kAxisPerStep);
            axisValue_[axis] -= steps * kAxisPerStep;
        } else {
            // The same movement also came as a continuous value; keeping it would count it again
            // in a later frame.
            axisValue_[axis] = 0;
        }
        axisSteps_[axis] = 0;
        axisDiscrete_[axis] = false;
        // Tested after the resets, so steps made off the windows or over an open menu are
        // discarded, not replayed later.
        if (!pointerIn_ || steps == 0 || (menuHooks_ && menuHooks_->menuOpen())) continue;
        steps = std::clamp(steps, -kMaxStepsPerFrame, kMaxStepsPerFrame);
        // Wayland counts down and right as positive, so only the vertical axis is turned round:
        // axis 0 with -2 steps gives +1, axis 1 with 2 steps gives +1, and axis 0 with 2 steps
        // gives -1.
        const int direction = (axis == 0) == (steps < 0) ? 1 : -1;
        for (int i = 0; i < std::abs(steps); ++i) {
            // One event per step, so 3 steps queue three Wheel events that differ in nothing.
            queue(EventType::Wheel, *pointerIn_);
            Event& e = queue_.back();
            e.wheel = axis;
            e.direction = direction;
            surfaceToProgram(pointerIn_->view, pointerX_, pointerY_, e.x, e.y);
            e.buttons = buttonsHeld_ & 7;
            e.modifiers = heldModifiers();
        }
    }
}

// After a menu closes over a window, the id noted then answers until the pointer enters a surface
// again; 0 means no window.
int WaylandBackend::windowUnderPointer() { return pointerIn_ ? pointerIn_->id : pointerBehindMenu_; }

// INHERIT takes the nearest ancestor's shape; a top-level's is the arrow.
int WaylandBackend::effectiveCursor(const WaylandWindow* w) const {
    for (; w; w = w->parent)
        if (w->cursor != GLUT_CURSOR_INHERIT) return w->cursor;
    return GLUT_CURSOR_LEFT_ARROW;
}

void WaylandBackend::setCursor(NativeWindow* window, int glutCursor) {
    WaylandWindow* w = asWayland(window);
    if (!w) return;
    w->cursor = glutCursor;
    // Done whichever window was changed, since the one under the pointer may inherit its shape
    // from it.
    if (pointerIn_) applyCursor();
}

void WaylandBackend::applyCursor() {
    if (!pointer_ || !pointerIn_) return;
    const int shape = effectiveCursor(pointerIn_);
    if (shape == GLUT_CURSOR_NONE) {
        // A null surface hides the pointer.
        wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
        return;
    }
    // Loaded on first need and kept. An unset XCURSOR_THEME passes null, which selects the
    // library's default theme; after a failed load the next call tries again.
    if (!cursorTheme_ && shm_) cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursorSize(), shm_);
    if (!cursorTheme_) return;
    wl_cursor* cursor = nullptr;
    for (const char* const* name = shapeNames(shape); *name && !cursor; ++name)
        cursor = wl_cursor_theme_get_cursor(cursorTheme_, *name);
    if (!cursor || cursor->image_count == 0) return;
    // Just the first image is shown, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    // One surface serves all shapes; later calls attach another picture to it.
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_pointer_set_cursor(pointer_, pointerSerial_, cursorSurface_, int32_t(image->hotspot_x), int32_t(image->hotspot_y));
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, int32_t(image->width), int32_t(image->height));
    // The attached picture and its damage take effect only with this commit.
    wl_surface_commit(cursorSurface_);
}

void WaylandBackend::warpPointer(NativeWindow*, int, int) {
    // Warns once, so a program that warps in every frame does not flood its output; the request
    // itself is ignored each time.
    if (warnedWarp_) return;
    warnedWarp_ = true;
    warning("glutWarpPointer: Wayland does not let a program move the pointer");
}

}  // namespace qw::wayland
