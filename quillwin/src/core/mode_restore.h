// Putting the desktop's video mode back while game mode has switched it.
// At process exit the backend's exit path does it; signals, crashes and a
// lost connection need nothing from here: the backend's restore keeper puts
// the mode back once the process has gone, so a signal takes its own course
// at once.
#pragma once

namespace qw {

// Restores now if a switch is in effect (idempotent).
void restoreDesktopMode();

}  // namespace qw
