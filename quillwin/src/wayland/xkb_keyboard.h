// A Wayland keyboard's meaning, without the wire: keymap, focus, held keys,
// modifiers and the toolkit's own key repeat, turned into the core's key
// events exactly as the X11 backend reports them (repeats are presses with
// repeat set and no release between; modifiers are those before the key).
// Times are milliseconds on a clock the caller passes in.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "core/event.h"
#include "key_repeat_schedule.h"

namespace qw::wayland {

class XkbKeyboard {
public:
    using EventSink = std::function<void(const Event&)>;
    // Where a key typed into the focused top-level goes: the window under
    // the pointer within it, if any, and the pointer's position there.
    using KeyTarget = std::function<void(int focus, int& window, int& x, int& y)>;

    // Sees every press (repeats included) and release first, whichever
    // surface holds the focus, ours or a pop-up menu's; true takes the key
    // from the program. key is the Linux input code.
    using KeyFilter = std::function<bool(uint32_t key, uint32_t keysym, bool press)>;

    // Keys held at once that are remembered; more than any keyboard rolls over.
    static constexpr size_t MAX_HELD_KEYS = 64;

    XkbKeyboard(EventSink sink, KeyTarget target = {});
    ~XkbKeyboard();
    XkbKeyboard(const XkbKeyboard&) = delete;
    XkbKeyboard& operator=(const XkbKeyboard&) = delete;

    void setKeyFilter(KeyFilter filter) { filter_ = std::move(filter); }

    // A keymap in the XKB text format (format is wl_keyboard's keymap
    // format: 1 for XKB_V1). fd is closed in every case; a keymap that
    // cannot be read or compiled is refused with one warning and the old one
    // stays.
    void keymap(uint32_t format, int fd, uint32_t size);
    // Takes a compiled keymap (tests build one from names).
    void useKeymap(xkb_keymap* keymap);
    bool hasKeymap() const { return state_ != nullptr; }

    // Focus arrives at window (0: a surface that is not ours) with keys held.
    // Held keys are remembered so their release is reported; they do not
    // start repeating.
    void enter(int window, const std::vector<uint32_t>& keys);
    void leave();
    // The window went away: it loses the focus.
    void windowGone(int window);
    int focus() const { return focus_; }

    // key is the Linux input code the protocol carries; time the compositor's.
    void key(uint32_t time, uint32_t key, bool pressed, int64_t nowMs);
    void modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    // Characters per second and delay in ms; a rate of 0 means no repeat.
    void repeatInfo(int32_t rate, int32_t delay);
    // glutSetKeyRepeat's mode: OFF stops the toolkit's repeats, ON and
    // DEFAULT restore them.
    void setRepeatMode(int glutMode, int64_t nowMs);

    // Milliseconds until a repeat is due (0: now), -1 when none will be.
    int64_t msUntilNextRepeat(int64_t nowMs) const { return repeat_.msUntilNext(nowMs); }
    // Delivers the repeats due by now.
    void dispatchDueRepeats(int64_t nowMs);

    // GLUT_ACTIVE_* bits of the current state.
    int glutModifiers() const;

private:
    void emit(EventType type, uint32_t key, int repeat, unsigned long time);

    EventSink sink_;
    KeyTarget target_;
    KeyFilter filter_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    uint32_t mods_[4] = {0, 0, 0, 0};  // the last modifiers event, for a state made later
    int focus_ = 0;
    std::set<uint32_t> held_;
    KeyRepeatSchedule repeat_;
    uint32_t repeatPressTime_ = 0;  // the compositor's time of the repeating press
    int64_t repeatPressNow_ = 0;    // and ours
};

}  // namespace qw::wayland
