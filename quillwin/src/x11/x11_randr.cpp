// Video-mode switching for game mode through XRandR 1.2: the modes of the
// output the game window covers, setting its CRTC, and putting the
// desktop's setup back.
#include "x11_backend.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <X11/extensions/Xrandr.h>

#include "x11_internal.h"

namespace qw::x11 {

namespace {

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

bool haveRandr12(Display* dpy, int& minor) {
    int event = 0, error = 0, major = 0;
    minor = 0;
    if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor))
        return false;
    return major > 1 || (major == 1 && minor >= 2);
}

Resources screenResources(Display* dpy, ::Window root, int minor) {
    return Resources(minor >= 3 ? XRRGetScreenResourcesCurrent(dpy, root) : XRRGetScreenResources(dpy, root));
}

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

int activeCrtcs(Display* dpy, XRRScreenResources* res) {
    int n = 0;
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcInfo c(XRRGetCrtcInfo(dpy, res, res->crtcs[i]));
        if (c && c->mode)
            ++n;
    }
    return n;
}

bool rootSize(Display* dpy, ::Window root, int& width, int& height) {
    ::Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, root, &r, &x, &y, &w, &h, &border, &depth))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

int millimetres(int pixels, int oldPixels, int oldMM) {
    if (oldPixels > 0 && oldMM > 0)
        return std::max(1, int((long long)pixels * oldMM / oldPixels));
    return std::max(1, int(pixels * 25.4 / 96.0 + 0.5));
}

// Sets the CRTC to `mode` at the given place. With `resizeScreen` the screen
// takes the size `width` x `height` too: it grows before the CRTC is set and
// shrinks after, so no CRTC ever reaches past the screen's edge.
bool applySetup(Display* dpy, ::Window root, int screen, XRRScreenResources* res, RRCrtc crtc, RRMode mode, int x,
                int y, Rotation rotation, RROutput* outputs, int noutputs, bool resizeScreen, int width, int height,
                int widthMM, int heightMM, std::string& error) {
    ErrorTrap trap(dpy);
    int curW = 0, curH = 0;
    rootSize(dpy, root, curW, curH);
    const int curWMM = DisplayWidthMM(dpy, screen), curHMM = DisplayHeightMM(dpy, screen);
    if (resizeScreen && (width > curW || height > curH)) {
        int gw = std::max(width, curW), gh = std::max(height, curH);
        XRRSetScreenSize(dpy, root, gw, gh, millimetres(gw, curW, curWMM), millimetres(gh, curH, curHMM));
    }
    Status st = XRRSetCrtcConfig(dpy, res, crtc, CurrentTime, x, y, mode, rotation, outputs, noutputs);
    if (st == RRSetConfigSuccess && resizeScreen && (width != curW || height != curH)) {
        int wmm = widthMM > 0 ? widthMM : millimetres(width, curW, curWMM);
        int hmm = heightMM > 0 ? heightMM : millimetres(height, curH, curHMM);
        XRRSetScreenSize(dpy, root, width, height, wmm, hmm);
    }
    int code = trap.finish();
    // Xlib learns the new size only from a ScreenChangeNotify we do not
    // select; keep its record (DisplayWidth and friends) in step now.
    Screen* scr = ScreenOfDisplay(dpy, screen);
    int nowW = 0, nowH = 0;
    if (rootSize(dpy, root, nowW, nowH) && (nowW != scr->width || nowH != scr->height)) {
        scr->mwidth = millimetres(nowW, scr->width, scr->mwidth);
        scr->mheight = millimetres(nowH, scr->height, scr->mheight);
        scr->width = nowW;
        scr->height = nowH;
    }
    if (st != RRSetConfigSuccess || code != 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "the X server refused the mode (status %d, error %d)", int(st), code);
        error = buf;
        return false;
    }
    return true;
}

bool restoreSetup(Display* dpy, int screen, const DisplaySetup& d, std::string& error) {
    int minor = 0;
    if (!haveRandr12(dpy, minor)) {
        error = "the display has no XRandR 1.2";
        return false;
    }
    ::Window root = RootWindow(dpy, screen);
    Resources res = screenResources(dpy, root, minor);
    if (!res) {
        error = "cannot read the screen's resources";
        return false;
    }
    std::vector<RROutput> outputs(d.outputs.begin(), d.outputs.end());
    return applySetup(dpy, root, screen, res.get(), RRCrtc(d.crtc), RRMode(d.mode), d.x, d.y, Rotation(d.rotation),
                      outputs.data(), int(outputs.size()), d.screenWidth > 0, d.screenWidth, d.screenHeight,
                      d.screenWidthMM, d.screenHeightMM, error);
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
    const bool single = activeCrtcs(dpy_, res.get()) == 1;
    if (!single)
        current.screenWidth = current.screenHeight = 0;  // the screen keeps its size
    // Swapped sides under a quarter turn.
    const bool sideways = (t.crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    int w = int(sideways ? m->height : m->width), h = int(sideways ? m->width : m->height);
    std::vector<RROutput> outputs(t.crtc->outputs, t.crtc->outputs + t.crtc->noutput);
    const bool firstSwitch = !desktop_.holding();
    desktop_.beforeSwitch(current);
    if (!applySetup(dpy_, root_, screen_, res.get(), t.info->crtc, RRMode(mode), t.crtc->x, t.crtc->y,
                    t.crtc->rotation, outputs.data(), int(outputs.size()), single, w, h, 0, 0, error)) {
        // Undo a screen resize that may have gone through before the refusal.
        if (firstSwitch) {
            std::string ignored;
            if (std::optional<DisplaySetup> d = desktop_.take())
                restoreSetup(dpy_, screen_, *d, ignored);
        }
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
}

void X11Backend::restoreOverFreshConnection() {
    if (!desktop_.holding())
        return;
    std::optional<DisplaySetup> d = desktop_.take();
    Display* fresh = XOpenDisplay(displayName_.c_str());
    if (!fresh)
        return;
    std::string error;
    restoreSetup(fresh, DefaultScreen(fresh), *d, error);
    XSync(fresh, False);
    XCloseDisplay(fresh);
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
