// File descriptors besides the X connection that the main loop waits on
// (devices, virtual device streams). Handlers run on the loop's thread.
#pragma once

#include <functional>

namespace qw {

void addPollSource(int fd, std::function<void()> onReadable);
void removePollSource(int fd);

// Called once per loop iteration, whether or not any fd was readable
// (for devices that must be polled on a timer). Returns an identifier.
int addLoopHook(std::function<void()> hook);
void removeLoopHook(int id);

// Wakes a blocked main loop from a signal handler or another source.
void wakeLoop();

}  // namespace qw
