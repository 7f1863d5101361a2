// Reading and setting a CRTC's video mode through XRandR 1.2, shared by the
// backend and the restore keeper (which has no backend, only a connection).
#pragma once

#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "core/video_mode.h"

namespace qw::x11 {

struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcFree {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesFree>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputFree>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcFree>;

bool haveRandr12(Display* dpy, int& minor);
Resources screenResources(Display* dpy, ::Window root, int minor);

// Sets the CRTC to `mode` at the given place. With `resizeScreen` the screen
// takes the size `width` x `height` too: it grows before the CRTC is set and
// shrinks after, so no CRTC ever reaches past the screen's edge.
bool applySetup(Display* dpy, ::Window root, int screen, XRRScreenResources* res, RRCrtc crtc, RRMode mode, int x,
                int y, Rotation rotation, RROutput* outputs, int noutputs, bool resizeScreen, int width, int height,
                int widthMM, int heightMM, std::string& error);

// Puts a setup read before a switch back.
bool restoreSetup(Display* dpy, int screen, const DisplaySetup& d, std::string& error);

}  // namespace qw::x11
