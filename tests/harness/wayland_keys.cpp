/*
 * Translates key names into xkb keysyms and into argument lists for wtype. A name is first sorted
 * into modifier or ordinary key; press and release then build matching arguments, and strokes and
 * text are put together from those. The virtual keyboard shares the keysym lookup, so both ways of
 * typing accept the same names.
 */
#include "wayland_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <stdexcept>

#include "us_keyboard.h"

namespace qw::test {

namespace {

struct WaylandKey {
  std::string keysym;    // for -P / -p
  std::string modifier;  // for -M / -m instead, when a modifier key
  bool shift = false;
};

std::string modifierOf(std::string_view key) {
  if (key == "Shift_L" || key == "Shift_R") return "shift";
  if (key == "Control_L" || key == "Control_R") return "ctrl";
  if (key == "Alt_L" || key == "Alt_R" || key == "Meta_L" || key == "Meta_R") return "alt";
  if (key == "Super_L" || key == "Super_R") return "logo";
  if (key == "ISO_Level3_Shift") return "altgr";
  return "";
}

std::string keysymName(xkb_keysym_t sym) {
  char name[64];
  if (sym == XKB_KEY_NoSymbol || xkb_keysym_get_name(sym, name, sizeof name) <= 0) return "";
  return name;
}

WaylandKey waylandKey(std::string_view key) {
  WaylandKey k;
  // A modifier returns early with keysym and shift unset; callers test modifier first.
  if ((k.modifier = modifierOf(key)) != "") return k;
  const xkb_keysym_t sym = keysymOfKeyName(key);
  k.keysym = keysymName(sym);
  const uint32_t c = xkb_keysym_to_utf32(sym);
  // Only ASCII characters can ask for Shift: "!" does, while F10 has no character (c = 0) and does
  // not.
  k.shift = c > 0 && c < 0x80 && shiftedOnUsKeyboard(char(c));
  return k;
}

}  // namespace

uint32_t keysymOfKeyName(std::string_view key) {
  xkb_keysym_t sym = XKB_KEY_NoSymbol;
  if (key.size() == 1) {
    switch (key[0]) {
      case '\n': case '\r': sym = XKB_KEY_Return; break;
      case '\t': sym = XKB_KEY_Tab; break;
      case '\b': sym = XKB_KEY_BackSpace; break;
      case 27: sym = XKB_KEY_Escape; break;
      // Going through unsigned char keeps a byte above 0x7F from turning negative: 0xE9 is looked
      // up as U+00E9.
      default: sym = xkb_utf32_to_keysym(static_cast<unsigned char>(key[0]));
    }
  } else {
    sym = xkb_keysym_from_name(std::string(key).c_str(), XKB_KEYSYM_NO_FLAGS);
  }
  if (sym == XKB_KEY_NoSymbol || keysymName(sym).empty())
    throw std::invalid_argument("unknown key name '" + std::string(key) + "'");
  return sym;
}

std::vector<std::string> wtypePress(std::string_view key) {
  const WaylandKey k = waylandKey(key);
  // The modifier's state and its key too: X reports both.
  if (!k.modifier.empty()) return {"-M", k.modifier, "-P", std::string(key)};
  if (k.shift) return {"-M", "shift", "-P", k.keysym};
  return {"-P", k.keysym};
}

// Mirrors wtypePress backwards: the key goes up before the modifier state it was pressed under is
// cleared.
std::vector<std::string> wtypeRelease(std::string_view key) {
  const WaylandKey k = waylandKey(key);
  if (!k.modifier.empty()) return {"-p", std::string(key), "-m", k.modifier};
  if (k.shift) return {"-p", k.keysym, "-m", "shift"};
  return {"-p", k.keysym};
}

// Modifiers go down in the order given and up in reverse. "c" with Control_L gives -M ctrl -P
// Control_L -P c -p c -p Control_L -m ctrl.
std::vector<std::string> wtypeStroke(std::string_view key, std::initializer_list<std::string_view> modifiers) {
  std::vector<std::string> args;
  auto add = [&](const std::vector<std::string>& more) { args.insert(args.end(), more.begin(), more.end()); };
  for (auto m : modifiers) add(wtypePress(m));
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    // wtype's -P and -k type capitals in lower case; as text they stay.
    add({"-M", "shift", std::string(key), "-m", "shift"});
  } else {
    add(wtypePress(key));
    add(wtypeRelease(key));
  }
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) add(wtypeRelease(*it));
  return args;
}

std::vector<std::string> wtypeText(std::string_view text) {
  std::vector<std::string> args;
  // Each byte becomes a full stroke, so no key or Shift stays down between characters. The view of
  // c need only last for the call, as the returned strings are copies.
  for (char c : text) {
    const auto more = wtypeStroke(std::string_view(&c, 1));
    args.insert(args.end(), more.begin(), more.end());
  }
  return args;
}

}  // namespace qw::test
