// Putting the desktop's video mode back on every way out of the process
// while game mode has switched it: exit (atexit), SIGINT, SIGTERM and SIGHUP
// (handled from the loop, then the signal's previous course) and, best
// effort, crashes.
#pragma once

namespace qw {

// Called after each successful switch; installs what is not installed yet.
// A signal ignored when this is first called stays ignored.
void guardModeRestore();

// Restores now if a switch is in effect (idempotent).
void restoreDesktopMode();

// Run from the loop when SIGINT, SIGTERM or SIGHUP arrives, before the
// signal takes its course (null: nothing). The signals are watched from
// guardModeRestore on.
void setSignalExitHook(void (*hook)());

}  // namespace qw
