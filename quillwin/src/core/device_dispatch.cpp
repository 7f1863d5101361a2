#include "device_dispatch.h"

#include "dispatch.h"

namespace qw {

// Each call copies the callback first: the callback may re-register itself
// or destroy its window while running.

void deliverSpaceballMotion(int x, int y, int z) {
    deliverToFocusOrFirst([](Window& w) { return bool(w.cb.spaceballMotion); },
                          [&](Window& w) {
                              auto cb = w.cb.spaceballMotion;
                              cb(x, y, z);
                          });
}

void deliverSpaceballRotate(int x, int y, int z) {
    deliverToFocusOrFirst([](Window& w) { return bool(w.cb.spaceballRotate); },
                          [&](Window& w) {
                              auto cb = w.cb.spaceballRotate;
                              cb(x, y, z);
                          });
}

void deliverSpaceballButton(int button, int glutState) {
    deliverToFocusOrFirst([](Window& w) { return bool(w.cb.spaceballButton); },
                          [&](Window& w) {
                              auto cb = w.cb.spaceballButton;
                              cb(button, glutState);
                          });
}

}  // namespace qw
