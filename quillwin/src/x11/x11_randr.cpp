// Video-mode switching for game mode through XRandR 1.2: the modes of the
// output the game window covers, setting its CRTC, and putting the
// desktop's setup back.
#include "x11_backend.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <X11/extensions/Xrandr.h>

#include "x11_display_setup.h"
#include "x11_internal.h"
#include "x11_switch_fault_hook.h"
#include "x11_xwayland.h"

namespace qw::x11 {

namespace {

// The output the game window covers: the primary one, else the first
// connected to a CRTC.
struct Target {
    RROutput output = 0;
    OutputInfo info;
    CrtcInfo crtc;
};

bool findTarget(Display* dpy, ::Window root, XRRScreenResources* res, int minor, Target& t) {
    RROutput primary = minor >= 3 ? XRRGetOutputPrimary(dpy, root) : 0;
    auto take = [&](RROutput o) {
        OutputInfo info(XRRGetOutputInfo(dpy, res, o));
        if (!info || !info->crtc)
            return false;
        CrtcInfo crtc(XRRGetCrtcInfo(dpy, res, info->crtc));
        if (!crtc)
            return false;
        t.output = o;
        t.info = std::move(info);
        t.crtc = std::move(crtc);
        return true;
    };
    if (primary && take(primary))
        return true;
    for (int i = 0; i < res->noutput; ++i)
        if (take(res->outputs[i]))
            return true;
    return false;
}

const XRRModeInfo* modeInfo(XRRScreenResources* res, RRMode id) {
    for (int i = 0; i < res->nmode; ++i)
        if (res->modes[i].id == id)
            return &res->modes[i];
    return nullptr;
}

// A mode's size on the screen: sides swapped under a quarter turn.
void sizeOnScreen(const XRRModeInfo& m, Rotation rotation, int& width, int& height) {
    const bool sideways = (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    width = int(sideways ? m.height : m.width);
    height = int(sideways ? m.width : m.height);
}

int activeCrtcs(Display* dpy, XRRScreenResources* res) {
    int n = 0;
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcInfo c(XRRGetCrtcInfo(dpy, res, res->crtcs[i]));
        if (c && c->mode)
            ++n;
    }
    return n;
}

// The screen's resources and the output the game window covers; false with
// the reason when there is no such output or no XRandR 1.2.
bool readTarget(Display* dpy, ::Window root, Resources& res, Target& t, std::string& why) {
    int minor = 0;
    if (!dpy || !haveRandr12(dpy, minor)) {
        why = "the display has no XRandR 1.2";
        return false;
    }
    res = screenResources(dpy, root, minor);
    if (!res || !findTarget(dpy, root, res.get(), minor, t)) {
        why = "no output with a CRTC";
        return false;
    }
    return true;
}

}  // namespace

bool X11Backend::videoModes(ModeChoice& out, std::string& why) {
    out = ModeChoice{};
    if (!dpy_) {
        why = "no connection";
        return false;
    }
    out.currentWidth = screenWidth();
    out.currentHeight = screenHeight();
    out.pixelDepths.push_back(DefaultDepth(dpy_, screen_));
    int nformats = 0;
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy_, &nformats)) {
        for (int i = 0; i < nformats; ++i)
            if (f[i].depth == DefaultDepth(dpy_, screen_) && f[i].bits_per_pixel != f[i].depth)
                out.pixelDepths.push_back(f[i].bits_per_pixel);
        XFree(f);
    }
    Resources res;
    Target t;
    if (!readTarget(dpy_, root_, res, t, why))
        return false;
    out.currentWidth = int(t.crtc->width);
    out.currentHeight = int(t.crtc->height);
    out.currentMode = t.crtc->mode;
    for (int i = 0; i < t.info->nmode; ++i) {
        const XRRModeInfo* m = modeInfo(res.get(), t.info->modes[i]);
        if (!m)
            continue;
        VideoMode v;
        v.id = m->id;
        v.width = int(m->width);
        v.height = int(m->height);
        v.rateHz = refreshRate(double(m->dotClock), m->hTotal, m->vTotal, (m->modeFlags & RR_Interlace) != 0,
                               (m->modeFlags & RR_DoubleScan) != 0);
        out.modes.push_back(v);
    }
    return true;
}

bool X11Backend::switchVideoMode(unsigned long mode, std::string& error) {
    Resources res;
    Target t;
    if (!readTarget(dpy_, root_, res, t, error))
        return false;
    const XRRModeInfo* m = modeInfo(res.get(), RRMode(mode));
    if (!m) {
        error = "the mode is gone";
        return false;
    }
    DisplaySetup current;
    current.crtc = t.info->crtc;
    current.mode = t.crtc->mode;
    current.x = t.crtc->x;
    current.y = t.crtc->y;
    current.rotation = t.crtc->rotation;
    current.outputs.assign(t.crtc->outputs, t.crtc->outputs + t.crtc->noutput);
    current.screenWidth = screenWidth();
    current.screenHeight = screenHeight();
    current.screenWidthMM = screenWidthMM();
    current.screenHeightMM = screenHeightMM();
    // The screen takes the mode's size when this CRTC is its only one; on
    // Xwayland it never does, the CRTC alone switches (and switches back).
    const bool resize = !isXwayland(dpy_, *t.info) && activeCrtcs(dpy_, res.get()) == 1;
    if (!resize)
        current.screenWidth = current.screenHeight = 0;  // the screen keeps its size
    int w = 0, h = 0;
    sizeOnScreen(*m, t.crtc->rotation, w, h);
    if (resize && screenSizeRefusedForTest())
        w = h = 0;  // a size every server refuses, asked after the CRTC is set
    std::vector<RROutput> outputs(t.crtc->outputs, t.crtc->outputs + t.crtc->noutput);
    if (!desktop_.holding()) {
        desktop_.beforeSwitch(current);
        keeper_.owe(current, displayName_);
    }
    if (!applySetup(dpy_, root_, screen_, res.get(), t.info->crtc, RRMode(mode), t.crtc->x, t.crtc->y,
                    t.crtc->rotation, outputs.data(), int(outputs.size()), resize, w, h, 0, 0, error)) {
        // Steps before the refusal may have gone through (the CRTC set, the
        // screen grown): the desktop's setup goes back whole before the
        // caller says it is in use.
        restoreVideoMode();
        return false;
    }
    return true;
}

void X11Backend::restoreVideoMode() {
    if (!dpy_ || !desktop_.holding())
        return;
    std::optional<DisplaySetup> d = desktop_.take();
    std::string error;
    if (!restoreSetup(dpy_, screen_, *d, error))
        std::fprintf(stderr, "%s: cannot restore the desktop's video mode: %s\n", program_invocation_short_name,
                     error.c_str());
    XSync(dpy_, False);
    keeper_.owe(std::optional<DisplaySetup>(), displayName_);
}

void X11Backend::gameModeArea(int& x, int& y, int& width, int& height) {
    x = y = 0;
    width = screenWidth();
    height = screenHeight();
    Resources res;
    Target t;
    std::string why;
    if (!readTarget(dpy_, root_, res, t, why) || !t.crtc->mode)
        return;
    x = t.crtc->x;
    y = t.crtc->y;
    width = int(t.crtc->width);
    height = int(t.crtc->height);
    // Xwayland's CRTC keeps the output's size under an emulated mode; the
    // window it scales is the one of the mode's size.
    const XRRModeInfo* m = modeInfo(res.get(), t.crtc->mode);
    if (m && isXwayland(dpy_, *t.info))
        sizeOnScreen(*m, t.crtc->rotation, width, height);
}

int X11Backend::screenDepth() const { return dpy_ ? DefaultDepth(dpy_, screen_) : 0; }

void X11Backend::setKeyboardGrab(NativeWindow* w) {
    if (!dpy_)
        return;
    if (!w && keyboardGrab_)
        XUngrabKeyboard(dpy_, CurrentTime);
    keyboardGrab_ = w;
    keyboardGrabbed_ = false;
    regrabKeyboard();
    XFlush(dpy_);
}

void X11Backend::regrabKeyboard() {
    if (!dpy_ || !keyboardGrab_ || !keyboardGrab_->mapped || !keyboardGrab_->xwin || menuHoldsKeyboard_)
        return;
    // owner_events False: every key comes to the game window, even while
    // the window manager focuses another of our windows. A refusal (someone
    // else holds the keyboard) is tried again with the next events.
    keyboardGrabbed_ =
        XGrabKeyboard(dpy_, keyboardGrab_->xwin, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

}  // namespace qw::x11
