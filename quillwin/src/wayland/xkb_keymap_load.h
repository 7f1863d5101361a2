// Keymaps as a Wayland compositor hands them over: a file descriptor and a
// size, neither of which can be trusted.
#pragma once

#include <cstdint>
#include <string>

#include <xkbcommon/xkbcommon.h>

namespace qw::wayland {

// Far more than any real keymap (they run to some tens of kilobytes).
constexpr uint32_t MAX_KEYMAP_BYTES = 4u << 20;

// A context whose own log stays silent: a refused keymap is reported once,
// through the toolkit's warning handler, by the caller.
xkb_context* newQuietXkbContext();

// Compiles the text keymap of size bytes in fd (closed in every case). Null,
// with why set to a short reason, when the size is out of bounds, the file
// is shorter than it claims, it cannot be mapped, or xkbcommon refuses it.
xkb_keymap* keymapFromFd(xkb_context* context, int fd, uint32_t size, std::string& why);

}  // namespace qw::wayland
