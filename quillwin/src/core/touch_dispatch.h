// Touch contacts on their way to the multi-touch callbacks. Touches from the
// window system arrive as TouchDown/Move/Up events already numbered; virtual
// devices report screen positions, and the toolkit finds their window here.
#pragma once

#include <cstdint>

#include "event.h"
#include "state.h"

namespace qw {

// A window takes touches once it has a multi-button or multi-motion callback.
bool wantsTouch(const Window& w);

// Asks the backend for touches on w exactly while it takes them; call after
// its multi-button or multi-motion callback changed.
void updateTouchSelection(Window& w);

// Down: multi-button (id, x, y, 0, GLUT_DOWN); move: multi-motion; up:
// multi-button with GLUT_UP. w is made current for the call.
void deliverTouch(Window& w, const Event& e);

// A window as a touch remembers it: ids are reused, serials are not.
struct TouchTarget {
    int window = 0;  // 0: none
    uint64_t serial = 0;
};

// The deepest visible window under the screen position that takes touches,
// else its nearest ancestor that does; none when there is none. Uses only
// the positions the toolkit already knows (no server round trip).
TouchTarget touchWindowAt(int rootX, int rootY);

// Delivers a touch given in screen coordinates to the target window, in its
// coordinates. False when that window no longer exists.
bool deliverTouchAtRoot(const TouchTarget& target, EventType type, int id, int rootX, int rootY);

}  // namespace qw
