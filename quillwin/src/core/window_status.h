// Whether a window can be seen, and the window-status and visibility
// callbacks that follow from it. A window is viewable only while it and
// every ancestor are mapped and its top-level window is not iconic; the
// server tells each window only of its own map state, so the rest is worked
// out here and handed down the tree.
#pragma once

#include "state.h"

namespace qw {

bool windowViewable(const Window& w);
// Whether the window is still to show its first picture: it has not been
// displayed, and neither it nor an ancestor was hidden or made iconic by the
// program (such a window may never show).
bool windowAwaitingFirstPicture(const Window& w);

// The window's own map state or its top-level's iconic state changed.
void windowMapped(Window& w, bool mapped);
void windowIconic(Window& w, bool iconic);

// The server's visibility report (GLUT_FULLY_RETAINED ... GLUT_FULLY_COVERED);
// ignored while the window cannot be seen.
void windowVisibilityReport(Window& w, int status);

}  // namespace qw
