// Putting the desktop's video mode back on exit (atexit) while game mode has
// switched it. Signals, crashes and a lost connection need nothing from
// here: the backend's restore keeper puts the mode back once the process
// has gone, so a signal takes its own course at once.
#pragma once

namespace qw {

// Called after each successful switch.
void guardModeRestore();

// Restores now if a switch is in effect (idempotent).
void restoreDesktopMode();

}  // namespace qw
