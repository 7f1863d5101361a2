/*
 * Turns XInput 2 events into toolkit touch events or into core pointer events. Until open()
 * succeeds opcode_ is negative, and select() and handle() return at once. handle() fetches an
 * event's data, copies it into a small record and gives that to translateTouch or pointerAsCore,
 * which make no X calls themselves. Contact numbers last from one event to the next in numbers_,
 * and pressDevice_ carries the pressing device from handle() to releasePressGrab().
 */
#include "x11_touch.h"

#include <cmath>
#include <limits>

#include "x11_internal.h"

namespace qw::x11 {

namespace {

// Server coordinates are fixed-point values with a fraction; a bad one must
// not become undefined behaviour.
int toPixel(double v) {
    // NaN would fail both range tests below and reach the cast.
    if (!std::isfinite(v)) return 0;
    // Floor, not truncation: -0.5 becomes -1, so a point just outside the left or top edge does
    // not land on pixel 0.
    v = std::floor(v);
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
}

// Device in the upper half, touch id in the lower: device 2 with touch 5 gives 0x200000005.
uint64_t touchKey(const TouchRecord& r) { return (uint64_t(uint32_t(r.sourceid)) << 32) | r.touchid; }

unsigned bitsOf(const XIButtonState& b) {
    unsigned bits = 0;
    // Bit n of the byte string is button n, lowest byte first; bytes past the width of unsigned
    // are dropped, so buttons above 31 are not seen.
    for (int i = 0; b.mask && i < b.mask_len && i < int(sizeof bits); ++i)
        bits |= unsigned(b.mask[i]) << (8 * i);
    return bits;
}

}  // namespace

std::optional<Event> translateTouch(const TouchRecord& r, int windowId, ContactNumbers& numbers) {
    Event e;
    e.x = toPixel(r.x);
    e.y = toPixel(r.y);
    std::optional<Contact> contact;
    switch (r.evtype) {
    case XI_TouchBegin:
        e.type = EventType::TouchDown;
        // Window 0 skips begin() altogether, so a touch outside the toolkit's windows takes no
        // contact number.
        if (const Contact* c = windowId ? numbers.begin(touchKey(r), windowId) : nullptr) contact = *c;
        break;
    case XI_TouchUpdate:
        e.type = EventType::TouchMove;
        if (const Contact* c = numbers.find(touchKey(r))) contact = *c;
        break;
    case XI_TouchEnd:
        e.type = EventType::TouchUp;
        contact = numbers.end(touchKey(r));
        break;
    default: break;
    }
    if (!contact) return std::nullopt;
    e.window = contact->window;
    e.id = contact->number;
    return e;
}

bool pointerAsCore(const PointerRecord& r, XEvent& core) {
    // The server marks two kinds of made-up events alike: presses and motion
    // emulated from a touch (dropped: the touch itself is delivered), and
    // wheel clicks 4 to 7 emulated from smooth scrolling (kept: they are the
    // only wheel events a program gets).
    bool wheel = r.evtype != XI_Motion && r.button >= 4 && r.button <= 7;
    if ((r.flags & XIPointerEmulated) && !wheel) return false;
    // Core state: modifiers, then Button1Mask.. for buttons 1 to 5.
    unsigned state = r.modifiers & 0xFF;
    // Bit 0 is no button, hence the start at 1. With button 3 held, bit 3 adds Button1Mask << 2,
    // which is Button3Mask.
    for (unsigned b = 1; b <= 5; ++b)
        if (r.buttonsDown & (1u << b)) state |= Button1Mask << (b - 1);
    core = XEvent{};
    // Button and motion events share these fields under the same names.
    auto fill = [&](auto& e, int type) {
        e.type = type;
        e.window = r.window;
        e.root = r.root;
        e.subwindow = r.child;
        e.time = r.time;
        e.x = toPixel(r.x);
        e.y = toPixel(r.y);
        e.x_root = toPixel(r.rootX);
        e.y_root = toPixel(r.rootY);
        e.state = state;
        e.same_screen = True;
    };
    switch (r.evtype) {
    case XI_ButtonPress:
    case XI_ButtonRelease:
        fill(core.xbutton, r.evtype == XI_ButtonPress ? ButtonPress : ButtonRelease);
        core.xbutton.button = r.button;
        return true;
    case XI_Motion:
        fill(core.xmotion, MotionNotify);
        core.xmotion.is_hint = NotifyNormal;
        return true;
    default: return false;
    }
}

TouchRecord touchRecordOf(const XIDeviceEvent& d) {
    return TouchRecord{d.evtype, d.sourceid, uint32_t(d.detail), d.event_x, d.event_y};
}

PointerRecord pointerRecordOf(const XIDeviceEvent& d) {
    PointerRecord r;
    r.evtype = d.evtype;
    r.flags = d.flags;
    r.button = unsigned(d.detail);
    r.buttonsDown = bitsOf(d.buttons);
    r.modifiers = unsigned(d.mods.effective);
    r.root = d.root;
    r.window = d.event;
    r.child = d.child;
    r.rootX = d.root_x;
    r.rootY = d.root_y;
    r.x = d.event_x;
    r.y = d.event_y;
    r.time = d.time;
    return r;
}

bool XInputTouch::open() {
    Display* dpy = backend_.display();
    int event = 0, error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode_, &event, &error)) {
        opcode_ = -1;
        return false;
    }
    // The version goes in as what we speak and comes back as what the server agrees to; a server
    // that answers 2.0 fails the test below.
    int major = 2, minor = 2;
    ErrorTrap trap(dpy);
    Status status = XIQueryVersion(dpy, &major, &minor);
    if (trap.finish() != 0 || status != Success || major < 2 || (major == 2 && minor < 2)) {
        opcode_ = -1;
        return false;
    }
    return true;
}

void XInputTouch::select(::Window window, bool on) {
    // count() is 0 or 1, so this also returns when the window is already in the state asked for,
    // sparing the server a request.
    if (opcode_ < 0 || !window || selected_.count(window) == size_t(on)) return;
    // Left all zero when on is false, which is how a selection is withdrawn.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        // The server refuses a mask that has only some of the three touch events.
        XISetMask(bits, XI_TouchBegin);
        XISetMask(bits, XI_TouchUpdate);
        XISetMask(bits, XI_TouchEnd);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XISetMask(bits, XI_Motion);
    }
    XIEventMask mask;
    // Master devices only: the attached physical devices would report the same input a second
    // time.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    // Another client may hold the touch selection of this window; the
    // window then simply gets no touches.
    ErrorTrap trap(backend_.display());
    XISelectEvents(backend_.display(), window, &mask, 1);
    // A refused selection stays out of selected_, so a later call tries again.
    bool failed = trap.finish() != 0;
    if (on && !failed)
        selected_.insert(window);
    else
        selected_.erase(window);
}

void XInputTouch::releasePressGrab() {
    if (pressDevice_ < 0) return;
    XIUngrabDevice(backend_.display(), pressDevice_, CurrentTime);
    pressDevice_ = -1;
}

void XInputTouch::windowGone(::Window window, int windowId) {
    // The server may hand the same window number out again; a leftover entry would make select()
    // skip the new window.
    selected_.erase(window);
    numbers_.forgetWindow(windowId);
}

XInputTouch::Result XInputTouch::handle(XEvent& ev, XEvent& core, std::vector<Event>& out) {
    // Other extensions send GenericEvent too, so the opcode has to match as well.
    if (opcode_ < 0 || ev.xcookie.type != GenericEvent || ev.xcookie.extension != opcode_) return Result::NotOurs;
    Display* dpy = backend_.display();
    // Without its data the event cannot be read, but it is still ours, and there is nothing to
    // free.
    if (!XGetEventData(dpy, &ev.xcookie)) return Result::Consumed;
    Result result = Result::Consumed;
    int evtype = ev.xcookie.evtype;
    // Only the device events selected above are read as XIDeviceEvent.
    if (evtype == XI_TouchBegin || evtype == XI_TouchUpdate || evtype == XI_TouchEnd) {
        const auto* d = static_cast<const XIDeviceEvent*>(ev.xcookie.data);
        // An unknown window gives id 0, which stops only a begin; updates and ends are found by
        // touch key.
        NativeWindow* w = backend_.findWindow(d->event);
        if (auto e = translateTouch(touchRecordOf(*d), w ? w->id : 0, numbers_)) out.push_back(*e);
    } else if (evtype == XI_ButtonPress || evtype == XI_ButtonRelease || evtype == XI_Motion) {
        const auto* d = static_cast<const XIDeviceEvent*>(ev.xcookie.data);
        PointerRecord r = pointerRecordOf(*d);
        if (pointerAsCore(r, core)) {
            // The record carries neither display nor serial, so pointerAsCore leaves both zero.
            core.xany.display = dpy;
            core.xany.serial = ev.xcookie.serial;
            result = Result::AsCore;
            // buttonsDown is the state before the event, so a release first takes its own bit out:
            // button 1 released from 0x2 leaves nothing and clears the device, while from 0xA
            // button 3 is still down and the device is kept.
            if (evtype == XI_ButtonPress)
                pressDevice_ = d->deviceid;
            else if (evtype == XI_ButtonRelease && (r.buttonsDown & ~(1u << (r.button & 31))) == 0)
                pressDevice_ = -1;
        }
    }
    // Each path after a successful XGetEventData must come through here; d points into the freed
    // data and is invalid afterwards.
    XFreeEventData(dpy, &ev.xcookie);
    return result;
}

}  // namespace qw::x11

namespace qw::x11 {

void X11Backend::selectTouch(NativeWindow* w, bool on) {
    // A released window has xwin 0, and a dead one went with its parent, so neither is passed on.
    if (touch_ && w && w->xwin && !w->dead) touch_->select(w->xwin, on);
}

void X11Backend::releaseXInputPressGrab() {
    if (touch_) touch_->releasePressGrab();
}

}  // namespace qw::x11
