/*
 * Presses, releases and due repeats meet in emit, which offers them to the filter, translates them
 * with the xkb state, lets the target pick another window and hands the event to the sink. Without
 * a state emit does nothing, so a keymap has to arrive before keys count. held_ tells first
 * presses from repeats and stray releases, and is emptied with the focus. Modifier masks are
 * stored apart from the state, so they may come before the keymap.
 */
#include "xkb_keyboard.h"

#include <unistd.h>

#include <string>

#include <quillwin/quillwin.h>

#include "core/report.h"
#include "xkb_key_meaning.h"
#include "xkb_keymap_load.h"

namespace qw::wayland {

namespace {

constexpr uint32_t KEYMAP_FORMAT_XKB_V1 = 1;
constexpr uint32_t EVDEV_OFFSET = 8;  // xkb keycodes are the kernel's plus 8

}  // namespace

XkbKeyboard::XkbKeyboard(EventSink sink, KeyTarget target)
    : sink_(std::move(sink)), target_(std::move(target)), context_(newQuietXkbContext()) {}

XkbKeyboard::~XkbKeyboard() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void XkbKeyboard::keymap(uint32_t format, int fd, uint32_t size) {
    if (format != KEYMAP_FORMAT_XKB_V1) {
        // keymapFromFd closes the descriptor on the other path; this one returns before reaching
        // it.
        if (fd >= 0)
            close(fd);
        warning("Wayland keymap refused: format %u is not XKB text", format);
        return;
    }
    std::string why;
    xkb_keymap* compiled = keymapFromFd(context_, fd, size, why);
    if (!compiled) {
        warning("Wayland keymap refused (%s); keeping the previous one", why.c_str());
        return;
    }
    useKeymap(compiled);
    xkb_keymap_unref(compiled);
}

// The new state is made before the old one is dropped, so a null or unusable keymap leaves
// everything as it was. The keyboard takes its own reference and the caller keeps its own.
void XkbKeyboard::useKeymap(xkb_keymap* keymap) {
    xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
    if (!state)
        return;
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = xkb_keymap_ref(keymap);
    state_ = state;
    // A fresh state has no modifiers down, so the last masks are replayed; the group goes in as
    // the locked layout.
    xkb_state_update_mask(state_, mods_[0], mods_[1], mods_[2], 0, 0, mods_[3]);
}

void XkbKeyboard::enter(int window, const std::vector<uint32_t>& keys) {
    leave();
    focus_ = window;
    for (uint32_t k : keys)
        if (held_.size() < MAX_HELD_KEYS)
            held_.insert(k);
    if (focus_) {
        Event e;
        e.type = EventType::FocusIn;
        e.window = focus_;
        sink_(e);
    }
}

void XkbKeyboard::leave() {
    repeat_.stop();
    held_.clear();
    if (focus_) {
        Event e;
        e.type = EventType::FocusOut;
        e.window = focus_;
        sink_(e);
    }
    focus_ = 0;
}

// Unlike leave, this sends no FocusOut, since the window it would name is gone.
void XkbKeyboard::windowGone(int window) {
    if (window && window == focus_) {
        repeat_.stop();
        held_.clear();
        focus_ = 0;
    }
}

void XkbKeyboard::key(uint32_t time, uint32_t key, bool pressed, int64_t nowMs) {
    // Adding 8 must not wrap round: 4294967287 is the greatest code let through.
    if (key > UINT32_MAX - EVDEV_OFFSET)
        return;
    const bool wasHeld = held_.count(key) != 0;
    if (pressed) {
        if (!wasHeld && held_.size() < MAX_HELD_KEYS)
            held_.insert(key);
        if (!wasHeld && keymap_ && xkb_keymap_key_repeats(keymap_, key + EVDEV_OFFSET)) {
            repeat_.press(key, nowMs);
            repeatPressTime_ = time;
            repeatPressNow_ = nowMs;
        }
        // A second press of a held key is a repeat, as X reports them.
        emit(EventType::KeyDown, key, wasHeld ? 1 : 0, time);
    } else {
        if (!wasHeld)
            return;  // a release of a key that is not down
        held_.erase(key);
        repeat_.release(key);
        emit(EventType::KeyUp, key, 0, time);
    }
}

void XkbKeyboard::modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    mods_[0] = depressed;
    mods_[1] = latched;
    mods_[2] = locked;
    mods_[3] = group;
    if (state_)
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void XkbKeyboard::repeatInfo(int32_t rate, int32_t delay) {
    if (!repeat_.setRate(rate, delay))
        warning("Wayland key repeat of rate %d and delay %d ignored", int(rate), int(delay));
}

void XkbKeyboard::setRepeatMode(int glutMode, int64_t nowMs) { repeat_.setEnabled(glutMode != GLUT_KEY_REPEAT_OFF, nowMs); }

void XkbKeyboard::dispatchDueRepeats(int64_t nowMs) {
    const int due = repeat_.takeDue(nowMs);
    // The time passed on our clock is added to the compositor's stamp: a press stamped 5000 at our
    // 200, dispatched at 700, gives 5500. Repeats delivered together share it.
    const uint32_t time = repeatPressTime_ + uint32_t(nowMs - repeatPressNow_);
    for (int i = 0; i < due; ++i)
        emit(EventType::KeyDown, repeat_.key(), 1, time);
}

int XkbKeyboard::glutModifiers() const { return xkbGlutModifiers(state_); }

void XkbKeyboard::emit(EventType type, uint32_t key, int repeat, unsigned long time) {
    if (!state_)
        return;
    if (filter_ && filter_(key, xkb_state_key_get_one_sym(state_, key + EVDEV_OFFSET), type == EventType::KeyDown))
        return;
    // Tested after the filter, which is thus offered keys even while focus_ is 0.
    if (!focus_)
        return;
    KeyMeaning meaning;
    if (!xkbKeyMeaning(state_, key + EVDEV_OFFSET, meaning))
        return;
    Event e;
    e.type = type;
    e.window = focus_;
    if (target_)
        target_(focus_, e.window, e.x, e.y);
    if (!e.window)
        return;
    e.key = meaning.key;
    // Key 0 is a real character (Ctrl+Space), so the test is for 0 and above; only -1 lets special
    // through.
    e.special = meaning.key >= 0 ? 0 : meaning.special;
    e.repeat = repeat;
    e.modifiers = xkbGlutModifiers(state_);
    e.time = time;
    sink_(e);
}

}  // namespace qw::wayland
