// A seat's wl_keyboard: its events go to an XkbKeyboard, and the key repeat
// the toolkit makes runs on a timerfd that wakes the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "xkb_keyboard.h"

struct wl_keyboard;
struct wl_surface;

namespace qw::wayland {

class WaylandKeyboard {
public:
    using SurfaceLookup = std::function<int(wl_surface*)>;  // toolkit window id, 0 for none

    // Listens on keyboard (which it releases or destroys when it goes) and
    // adds its repeat timer to the main loop's sources.
    WaylandKeyboard(wl_keyboard* keyboard, XkbKeyboard::EventSink sink, SurfaceLookup windowOf,
                    XkbKeyboard::KeyTarget target = {});
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // From the backend's setGlobalKeyRepeat.
    void setRepeatMode(int glutMode);
    // From the backend when a toolkit window is destroyed.
    void windowGone(int window) { keys_.windowGone(window); }
    int glutModifiers() const { return keys_.glutModifiers(); }
    int focus() const { return keys_.focus(); }
    // For pop-up menus: see XkbKeyboard::KeyFilter.
    void setKeyFilter(XkbKeyboard::KeyFilter filter) { keys_.setKeyFilter(std::move(filter)); }

    // Makes the repeats due by now. Called only once the compositor's events
    // have been read: a release waiting unread in the socket (the program
    // was busy in a callback) must stop the key before it repeats.
    bool repeatDue() const;
    void dispatchDueRepeats();

    // Milliseconds on the monotonic clock.
    static int64_t nowMs();

    // Listener entry points (public for the C listener table).
    void onKeymap(uint32_t format, int fd, uint32_t size) { keys_.keymap(format, fd, size); }
    void onEnter(wl_surface* surface, const std::vector<uint32_t>& keys);
    void onLeave();
    void onKey(uint32_t time, uint32_t key, uint32_t state);
    void onModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void onRepeatInfo(int32_t rate, int32_t delay);

private:
    void armTimer();
    void drainTimer();  // the timer only wakes the loop

    wl_keyboard* keyboard_;
    SurfaceLookup windowOf_;
    XkbKeyboard keys_;
    int timerFd_ = -1;
    bool firstEnter_ = true;
};

}  // namespace qw::wayland
