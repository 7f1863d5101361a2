#pragma once
// A keyboard of the harness's own on a Wayland compositor
// (zwp_virtual_keyboard_manager_v1), for keys held down: one device with a
// US keymap, as a person's keyboard is, so that held modifiers apply to the
// keys pressed after them and every key is let go on the keyboard it went
// down on. (A wtype per held key is a keyboard of its own: sway 1.7 keeps
// modifiers per keyboard and re-enters the focus when the keyboard in use
// changes.) Every call returns once the compositor has taken the event in.

#include <set>
#include <string>
#include <string_view>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace qw::test {

class VirtualKeyboard {
 public:
  // Connects to the compositor at `socketPath`; throws std::runtime_error
  // when it offers no virtual keyboards.
  explicit VirtualKeyboard(const std::string& socketPath);
  ~VirtualKeyboard();  // lets go of the keys still held
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  // Key names as in xwindow.h ("a", "A", "+", "Shift_L", "F10"); a symbol
  // on the shifted level of its key is pressed with Shift_L. Throws
  // std::invalid_argument for a name the keymap has no key for.
  void press(std::string_view key);
  // False when `key` is not held.
  bool release(std::string_view key);

 private:
  struct Key {
    unsigned code = 0;  // xkb keycode
    bool shift = false;
  };
  Key keyFor(std::string_view name) const;
  void send(unsigned code, bool pressed);
  void disconnect();  // lets go of the held keys and frees everything

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  unsigned shiftCode_ = 0;
  std::multiset<std::string> held_;
};

}  // namespace qw::test
