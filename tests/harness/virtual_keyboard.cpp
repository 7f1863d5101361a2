/*
 * Turns key names into press and release events on a single virtual keyboard device. The
 * constructor compiles a US keymap with xkbcommon, hands it to the compositor as a file and keeps
 * an xkb state beside it, so the keycodes and modifier masks sent come from the keymap the
 * compositor was given. Press and release look the name up in that keymap, send the key and then
 * the resulting modifiers, and wait for a round trip. Names of keys that are down stay in a
 * multiset, which release consults and disconnect empties before it destroys the device.
 */
#include "virtual_keyboard.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland_keys.h"

namespace qw::test {

namespace {

constexpr unsigned kEvdevOffset = 8;  // xkb keycodes are the kernel's plus 8

// Cut to the 32 bits an event's time has, so it wraps after about 49.7 days; only differences
// between times mean anything.
uint32_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

// Runs once per announced global, inside the constructor's round trip. The first seat and the
// first manager are bound; later ones of the same kind are ignored.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 && !g->manager)
    g->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, removed};

// The keymap as the compositor takes it: a file holding the text and its NUL.
int keymapFile(const char* text, size_t size) {
  int fd = memfd_create("qw-test-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  // A short write counts as failure too, since a keymap cut off in the middle would not parse.
  if (write(fd, text, size) != ssize_t(size)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// A constructor that throws gets no destructor call, so each failure path below calls disconnect
// itself before throwing.
VirtualKeyboard::VirtualKeyboard(const std::string& socketPath) {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
  keymap_ = context_ ? xkb_keymap_new_from_names(context_, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  state_ = keymap_ ? xkb_state_new(keymap_) : nullptr;
  // A null context or keymap carries through to a null state, so this one check covers all three
  // steps.
  if (!state_) {
    disconnect();
    throw std::runtime_error("no US keymap for the virtual keyboard");
  }
  shiftCode_ = keyFor("Shift_L").code;

  display_ = wl_display_connect(socketPath.c_str());
  if (!display_) {
    disconnect();
    throw std::runtime_error("cannot connect to the compositor at " + socketPath);
  }
  Globals globals;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, &globals);
  // The globals are announced only while events are dispatched; without this round trip both
  // pointers would still be null below.
  wl_display_roundtrip(display_);
  seat_ = globals.seat;
  manager_ = globals.manager;
  if (!seat_ || !manager_) {
    disconnect();
    throw std::runtime_error("the compositor at " + socketPath + " offers no zwp_virtual_keyboard_manager_v1");
  }
  keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
  char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = text ? std::strlen(text) + 1 : 0;
  int fd = text ? keymapFile(text, size) : -1;
  free(text);
  if (fd < 0) {
    disconnect();
    throw std::runtime_error("the virtual keyboard's keymap cannot be written");
  }
  // The keymap has to arrive before any key event. The size counts the closing NUL, and libwayland
  // duplicates the descriptor when it queues the request, so ours can be closed right after.
  zwp_virtual_keyboard_v1_keymap(keyboard_, XKB_KEYMAP_FORMAT_TEXT_V1, fd, uint32_t(size));
  close(fd);
  wl_display_roundtrip(display_);
}

VirtualKeyboard::~VirtualKeyboard() { disconnect(); }

void VirtualKeyboard::disconnect() {
  // Held keys go first, while the device, the connection and the xkb state that release works with
  // still exist. Each release erases one entry, so the loop ends.
  if (keyboard_) {
    while (!held_.empty()) release(std::string(*held_.rbegin()));
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    keyboard_ = nullptr;
  }
  // The manager has no destructor request: the proxy alone goes.
  if (manager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  // The destroy requests above are only queued; disconnecting does not send them, flushing does.
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
  manager_ = nullptr;
  seat_ = nullptr;
  registry_ = nullptr;
  display_ = nullptr;
  // The xkb unref functions accept null, which a constructor that failed early relies on.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
  state_ = nullptr;
  keymap_ = nullptr;
  context_ = nullptr;
}

// Searches layout 0, the only one in this keymap. For example, "a" is found on level 0 of keycode
// 38, while "A" matches no plain level and is found on level 1 of the same key, giving {38, true}.
VirtualKeyboard::Key VirtualKeyboard::keyFor(std::string_view name) const {
  const xkb_keysym_t sym = keysymOfKeyName(name);
  // The first key that has the symbol on its plain level, else on its shifted one.
  for (xkb_level_index_t level : {0u, 1u})
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_); ++code) {
      const xkb_keysym_t* syms = nullptr;
      const int n = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms);
      // A key without symbols at this level gives n = 0, hence an empty range that matches
      // nothing.
      if (std::find(syms, syms + std::max(n, 0), sym) != syms + std::max(n, 0)) return Key{code, level == 1};
    }
  throw std::invalid_argument("no key for '" + std::string(name) + "' on a US keyboard");
}

void VirtualKeyboard::send(unsigned code, bool pressed) {
  // The key first, then the state it leaves: a key event carries the
  // modifiers from before it, as X reports them.
  zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), code - kEvdevOffset,
                              pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // Once Shift_L is down, the depressed mask holds Shift, and the modifiers request below passes
  // that on.
  xkb_state_update_key(state_, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
  zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                    xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
  // A round trip: the compositor has handled everything sent before it.
  wl_display_roundtrip(display_);
}

// An unknown name throws in keyFor before any event is sent. Shift goes down before the key, so
// that the key is already read on its shifted level.
void VirtualKeyboard::press(std::string_view key) {
  const Key k = keyFor(key);
  if (k.shift) send(shiftCode_, true);
  send(k.code, true);
  held_.insert(std::string(key));
}

// Undoes one press of the same name in reverse order, key first and Shift last. A name pressed
// twice is held twice and takes two releases.
bool VirtualKeyboard::release(std::string_view key) {
  auto it = held_.find(std::string(key));
  if (it == held_.end()) return false;
  const Key k = keyFor(key);
  held_.erase(it);
  send(k.code, false);
  if (k.shift) send(shiftCode_, false);
  return true;
}

}  // namespace qw::test
