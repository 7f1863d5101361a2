// Xwayland, the X server of a Wayland desktop: its screen follows the
// compositor's outputs and cannot be resized. It emulates a video mode for
// the client that sets one on a CRTC, rendering that client's full-screen
// window (one at the output's place, of the mode's size) at the mode's size
// and scaling it to the output; the emulation ends with the client.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace qw::x11 {

// Recognised by its own extension (newer servers) or, as older ones offer
// none, by its outputs' names ("XWAYLAND0", ...); `output` is one of them.
bool isXwayland(Display* dpy, const XRROutputInfo& output);

}  // namespace qw::x11
