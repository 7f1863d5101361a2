#include "device_dispatch.h"

#include "dispatch.h"

namespace qw {

namespace {

// Sends one device event to the callback in `field` of the window chosen by
// deliverToFocusOrFirst. The callback is copied first: it may re-register
// itself or destroy its window while running.
template <class Cb, class... A>
void deliverDeviceEvent(Cb WindowCallbacks::*field, A... args) {
    deliverToFocusOrFirst([field](Window& w) { return bool(w.cb.*field); },
                          [&](Window& w) {
                              Cb cb = w.cb.*field;
                              cb(args...);
                          });
}

}  // namespace

void deliverSpaceballMotion(int x, int y, int z) { deliverDeviceEvent(&WindowCallbacks::spaceballMotion, x, y, z); }
void deliverSpaceballRotate(int x, int y, int z) { deliverDeviceEvent(&WindowCallbacks::spaceballRotate, x, y, z); }
void deliverSpaceballButton(int button, int glutState) {
    deliverDeviceEvent(&WindowCallbacks::spaceballButton, button, glutState);
}

void deliverTabletMotion(int x, int y) { deliverDeviceEvent(&WindowCallbacks::tabletMotion, x, y); }
void deliverTabletButton(int button, int glutState, int x, int y) {
    deliverDeviceEvent(&WindowCallbacks::tabletButton, button, glutState, x, y);
}
void deliverDial(int dial, int value) { deliverDeviceEvent(&WindowCallbacks::dials, dial, value); }
void deliverButtonBox(int button, int glutState) { deliverDeviceEvent(&WindowCallbacks::buttonBox, button, glutState); }

}  // namespace qw
