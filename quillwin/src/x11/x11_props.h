// Checked reads of X properties. Any client on the display may write any
// property with any type and format, so one is used only when it is exactly
// what the caller expects.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace qw::x11 {

// The items of a 32-bit property of the given type, when it exists with that
// type and format 32 and holds between minItems and maxItems items (all of
// it read). Otherwise nothing: the caller treats it as absent.
std::optional<std::vector<unsigned long>> readProperty32(Display* dpy, ::Window w, Atom property, Atom type,
                                                         long minItems, long maxItems);

}  // namespace qw::x11
