/*
 * Passes wl_keyboard events to an XkbKeyboard, and turns the time of its next key repeat into a
 * one-shot timerfd that wakes the main loop. The C listeners recover the object from their data
 * pointer and call its on... methods; those that can change the repeat state rearm the timer
 * afterwards. The timer itself produces no key events: the backend calls dispatchDueRepeats, which
 * makes them and arms the next shot. Deadlines and timer share the monotonic clock.
 */
#include "wayland_keyboard.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <wayland-client.h>

#include "core/poll_sources.h"
#include "core/state.h"

namespace qw::wayland {

namespace {

WaylandKeyboard* self(void* data) { return static_cast<WaylandKeyboard*>(data); }

void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) { self(data)->onKeymap(format, fd, size); }

void enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array* keys) {
    std::vector<uint32_t> held;
    // The array is the compositor's: only whole entries, and no more than
    // the keyboard would remember.
    if (keys && keys->data) {
        // The division drops a trailing partial entry: 10 bytes hold 2 codes of 4 bytes.
        const size_t count = std::min(keys->size / sizeof(uint32_t), XkbKeyboard::MAX_HELD_KEYS);
        const auto* codes = static_cast<const uint32_t*>(keys->data);
        held.assign(codes, codes + count);
    }
    self(data)->onEnter(surface, held);
}

void leave(void* data, wl_keyboard*, uint32_t, wl_surface*) { self(data)->onLeave(); }

void key(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t state) {
    self(data)->onKey(time, key, state);
}

void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
               uint32_t group) {
    self(data)->onModifiers(depressed, latched, locked, group);
}

void repeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) { self(data)->onRepeatInfo(rate, delay); }

const wl_keyboard_listener kListener = {keymap, enter, leave, key, modifiers, repeatInfo};

}  // namespace

int64_t WaylandKeyboard::nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

WaylandKeyboard::WaylandKeyboard(wl_keyboard* keyboard, XkbKeyboard::EventSink sink, SurfaceLookup windowOf,
                                 XkbKeyboard::KeyTarget target)
    : keyboard_(keyboard), windowOf_(std::move(windowOf)), keys_(std::move(sink), std::move(target)),
      timerFd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // glutSetKeyRepeat may have been called before this keyboard came.
    keys_.setRepeatMode(state().keyRepeatMode, nowMs());
    // The callback captures this, so the source must be removed before the object goes. If no
    // timer could be created, repeats are made only when something else wakes the loop.
    if (timerFd_ >= 0)
        addPollSource(timerFd_, [this] { drainTimer(); });
    if (keyboard_)
        wl_keyboard_add_listener(keyboard_, &kListener, this);
}

WaylandKeyboard::~WaylandKeyboard() {
    if (timerFd_ >= 0) {
        // Removed before closing: the number could be reused for another file while the loop still
        // polls it.
        removePollSource(timerFd_);
        close(timerFd_);
    }
    if (keyboard_) {
        // Release tells the compositor as well, but is a protocol error on a keyboard older than
        // version 3; there only the local proxy is destroyed.
        if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
    }
}

void WaylandKeyboard::setRepeatMode(int glutMode) {
    keys_.setRepeatMode(glutMode, nowMs());
    armTimer();
}

// Zero means due or overdue; a negative value means that no key is repeating.
bool WaylandKeyboard::repeatDue() const { return keys_.msUntilNextRepeat(nowMs()) == 0; }

void WaylandKeyboard::drainTimer() {
    uint64_t expirations;
    // Reading clears the expiry; otherwise the descriptor would stay readable and the loop would
    // spin. It is non-blocking, so finding nothing to read does no harm.
    ssize_t ignored = read(timerFd_, &expirations, sizeof expirations);
    (void)ignored;
}

void WaylandKeyboard::dispatchDueRepeats() {
    if (!repeatDue())
        return;
    keys_.dispatchDueRepeats(nowMs());
    armTimer();
}

void WaylandKeyboard::onEnter(wl_surface* surface, const std::vector<uint32_t>& keys) {
    // A surface with no toolkit window gives 0.
    const int window = surface && windowOf_ ? windowOf_(surface) : 0;
    if (firstEnter_) {
        // A keyboard that has just come (the seat's capability is new) may
        // have had its first keys pressed before we asked for it: they are
        // presses, as they were on the device, and not keys held from before.
        firstEnter_ = false;
        keys_.enter(window, {});
        // The enter event carries no time, so these presses are passed with 0.
        for (uint32_t key : keys) keys_.key(0, key, true, nowMs());
    } else {
        keys_.enter(window, keys);
    }
    armTimer();
}

void WaylandKeyboard::onLeave() {
    keys_.leave();
    armTimer();
}

void WaylandKeyboard::onKey(uint32_t time, uint32_t key, uint32_t state) {
    keys_.key(time, key, state == WL_KEYBOARD_KEY_STATE_PRESSED, nowMs());
    armTimer();
}

void WaylandKeyboard::onModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    keys_.modifiers(depressed, latched, locked, group);
}

void WaylandKeyboard::onRepeatInfo(int32_t rate, int32_t delay) {
    keys_.repeatInfo(rate, delay);
    armTimer();
}

// One shot at the next repeat; disarmed when none is due.
void WaylandKeyboard::armTimer() {
    if (timerFd_ < 0)
        return;
    const int64_t ms = keys_.msUntilNextRepeat(nowMs());
    // All zero disarms, which is what a negative ms leaves. The interval stays zero in either
    // case, making it one shot.
    itimerspec spec{};
    if (ms >= 0) {
        // Zero would disarm: an overdue repeat fires right away instead.
        const int64_t ns = ms == 0 ? 1 : ms * 1000000;
        // The nanosecond part must stay below a second or the call is refused: 1500 ms become 1 s
        // and 500000000 ns.
        spec.it_value.tv_sec = time_t(ns / 1000000000);
        spec.it_value.tv_nsec = long(ns % 1000000000);
    }
    timerfd_settime(timerFd_, 0, &spec, nullptr);
}

}  // namespace qw::wayland
