// X keysym names as device streams write them ("Return", "F5", "Shift_L"),
// with their X keysym values. Platform-free: every backend reads keysyms.
#pragma once

#include <optional>
#include <string_view>

namespace qw::vdev {

// The keysym of a key name: one printable ASCII character stands for
// itself, anything else is looked up by its X name (case matters, as in X).
std::optional<unsigned long> keysymFromName(std::string_view name);

}  // namespace qw::vdev
