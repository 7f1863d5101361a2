// The device stream's screenshot line on X: the root window as the server
// shows it, written as PNG.
#include <cstdint>
#include <vector>

#include "core/backend.h"
#include "core/event.h"
#include "core/png_write.h"
#include "x11_internal.h"

namespace qw::x11 {

namespace {

// One colour channel of a pixel, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // A visual may leave a channel's mask empty; returning here also keeps the shift loop below
    // from running without end.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // The field's own maximum is the divisor, so a full field gives 255 at any width: with mask
    // 0xF800 the shift is 11 and top is 31, and a field of 16 gives 16 * 255 / 31 = 131.
    unsigned long top = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

bool X11Backend::saveScreenshot(const std::string& path, std::string& error) {
    if (!dpy_) {
        error = "no connection to the X server";
        return false;
    }
    XWindowAttributes attrs{};
    // The result is not checked: attrs starts zeroed, so a failed call leaves the visual null and
    // the next test catches it.
    XGetWindowAttributes(dpy_, root_, &attrs);
    if (!attrs.visual || (attrs.visual->c_class != TrueColor && attrs.visual->c_class != DirectColor)) {
        error = "the screen has no true-colour visual";
        return false;
    }
    XImage* image = nullptr;
    {
        ErrorTrap trap(dpy_);
        // XGetImage waits for its reply, so an error it causes is in before the trap closes.
        image = XGetImage(dpy_, root_, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
        trap.finishAfterReply();
    }
    if (!image) {
        error = "the X server gave no picture of the screen";
        return false;
    }
    const unsigned long red = attrs.visual->red_mask, green = attrs.visual->green_mask,
                        blue = attrs.visual->blue_mask;
    std::vector<uint8_t> rgba(size_t(image->width) * size_t(image->height) * 4);
    uint8_t* out = rgba.data();
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            *out++ = channel(pixel, red);
            *out++ = channel(pixel, green);
            *out++ = channel(pixel, blue);
            *out++ = 255;
        }
    // XDestroyImage frees the structure along with its pixels, so the size is copied out first.
    int width = image->width, height = image->height;
    XDestroyImage(image);
    return writePng(path, width, height, rgba, error);
}

}  // namespace qw::x11
