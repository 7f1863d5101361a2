// Test hook: QW_TEST_CRASH_IN_GAME_MODE makes the first swap while the video
// mode is switched crash the way a broken program would, with another thread
// holding the display's lock: "abort" aborts, "threads" faults in several
// threads at once. Nothing else reaches a crash at that point on purpose.
#pragma once

#include <X11/Xlib.h>

namespace qw::x11 {

void crashHookInGameMode(Display* dpy);

}  // namespace qw::x11
