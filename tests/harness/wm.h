#pragma once
// Knowing when a window manager is really there. Free of GoogleTest.

#include <functional>

#include "wait.h"

typedef struct _XDisplay Display;

namespace qw::test {

// True once a window manager on `display` has published itself
// (_NET_SUPPORTING_WM_CHECK pointing to a window that points to itself,
// _NET_SUPPORTED set) and has managed a probe window mapped for the purpose.
// `alive`, when given, is asked on every poll; false ends the wait at once.
bool waitForWindowManager(Display* display, Millis timeout, const std::function<bool()>& alive = {});

}  // namespace qw::test
