/*
 * Keeps one process-wide count of X errors; an ErrorTrap remembers the count at its start and
 * compares later.
 */
#include "xerrors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace qw::test {

namespace {

std::atomic<unsigned long> errorCount{0};

int countError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

}  // namespace

void installLenientErrorHandler() {
  static const bool installed = [] {
    XSetErrorHandler(countError);
    return true;
  }();
  (void)installed;
}

ErrorTrap::ErrorTrap(Display* display) : dpy_(display) {
  installLenientErrorHandler();
  // Errors arrive asynchronously. Syncing before the count is read leaves those of earlier
  // requests out of this trap.
  XSync(dpy_, False);
  start_ = errorCount.load();
}

// Brings in late errors now, before a following trap takes its start count.
ErrorTrap::~ErrorTrap() { XSync(dpy_, False); }

bool ErrorTrap::caught() const {
  XSync(dpy_, False);
  return errorCount.load() != start_;
}

}  // namespace qw::test
