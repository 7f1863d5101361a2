/*
 * Puts a CRTC into a given mode over XRandR and, when asked, resizes the X screen to match. A
 * restore checks the extension version, reads the screen resources with the call that version
 * allows, and hands the saved values to the same routine that any other mode change uses. That
 * routine runs its requests inside one error trap, then brings Xlib's own record of the screen
 * into line with the server. Failures come back as false with a text in the error argument.
 */
#include "x11_display_setup.h"

#include <algorithm>
#include <cstdio>

#include "x11_error_trap.h"

namespace qw::x11 {

namespace {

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

// Keeps the old pixel density when the old size is known: 3840 pixels, where 1920 measured 508 mm,
// give 1016. Otherwise 96 dpi is assumed, so 1920 pixels give 508. The product is taken in long
// long so that it cannot overflow int, and the result is at least 1.
int millimetres(int pixels, int oldPixels, int oldMM) {
    if (oldPixels > 0 && oldMM > 0)
        return std::max(1, int((long long)pixels * oldMM / oldPixels));
    return std::max(1, int(pixels * 25.4 / 96.0 + 0.5));
}

}  // namespace

bool haveRandr12(Display* dpy, int& minor) {
    int event = 0, error = 0, major = 0;
    minor = 0;
    if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor))
        return false;
    return major > 1 || (major == 1 && minor >= 2);
}

// The "Current" call came with RandR 1.3 and returns what the server already knows, without
// probing the outputs again. The result may be null.
Resources screenResources(Display* dpy, ::Window root, int minor) {
    return Resources(minor >= 3 ? XRRGetScreenResourcesCurrent(dpy, root) : XRRGetScreenResources(dpy, root));
}

bool applySetup(Display* dpy, ::Window root, int screen, XRRScreenResources* res, RRCrtc crtc, RRMode mode, int x,
                int y, Rotation rotation, RROutput* outputs, int noutputs, bool resizeScreen, int width, int height,
                int widthMM, int heightMM, std::string& error) {
    ErrorTrap trap(dpy);
    int curW = 0, curH = 0;
    rootSize(dpy, root, curW, curH);
    const int curWMM = DisplayWidthMM(dpy, screen), curHMM = DisplayHeightMM(dpy, screen);
    // Each side grows on its own: from 1920x1080 to 1280x1440 the screen is first 1920x1440, and
    // gets its final width only after the CRTC is set.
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
    // XRRSetScreenSize has no reply, so its errors are known only after this wait.
    int code = trap.finish();
    // Xlib learns the new size only from a ScreenChangeNotify we do not
    // select; keep its record (DisplayWidth and friends) in step now.
    Screen* scr = ScreenOfDisplay(dpy, screen);
    int nowW = 0, nowH = 0;
    if (rootSize(dpy, root, nowW, nowH) && (nowW != scr->width || nowH != scr->height)) {
        // The millimetres must be worked out first, while scr still holds the old pixel size.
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
    // A saved screen width of 0 leaves the screen size alone.
    return applySetup(dpy, root, screen, res.get(), RRCrtc(d.crtc), RRMode(d.mode), d.x, d.y, Rotation(d.rotation),
                      outputs.data(), int(outputs.size()), d.screenWidth > 0, d.screenWidth, d.screenHeight,
                      d.screenWidthMM, d.screenHeightMM, error);
}

}  // namespace qw::x11
