// SIGINT, SIGTERM and SIGHUP taken through the loop, for a backend that has
// work to do before the process ends (the headless backend saves its
// screenshot). The signal then takes the course it had: a signal ignored at
// start-up (nohup) stays ignored and is not watched.
#pragma once

namespace qw {

// Watches the signals and runs hook from the loop when one arrives.
void watchExitSignals(void (*hook)());

// Puts the previous dispositions back.
void unwatchExitSignals();

}  // namespace qw
