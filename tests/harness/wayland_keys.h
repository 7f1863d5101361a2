#pragma once
// Keys on a Wayland desktop through wtype: the test's key names (as in
// xwindow.h: keysym names or single characters, Shift added for shifted
// symbols) as wtype arguments. Modifier keys (Shift_L, Control_R, Alt_L,
// Super_L, ISO_Level3_Shift) become wtype's modifiers. A capital letter
// held with wtypePress arrives in lower case (with Shift); typed whole with
// wtypeStroke or wtypeText it is a capital.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qw::test {

// Throws std::invalid_argument for an unknown key name.
uint32_t keysymOfKeyName(std::string_view key);  // the xkb keysym
std::vector<std::string> wtypePress(std::string_view key);
std::vector<std::string> wtypeRelease(std::string_view key);
std::vector<std::string> wtypeStroke(std::string_view key, std::initializer_list<std::string_view> modifiers = {});
std::vector<std::string> wtypeText(std::string_view text);

}  // namespace qw::test
