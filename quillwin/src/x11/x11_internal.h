// Helpers shared by the backend's source files (not for other parts).
#pragma once

#include "x11_backend.h"

namespace qw::x11 {

// Collects X errors instead of reporting them, for requests that may
// legitimately fail (context creation, focus changes, races with the window
// manager). finish() waits for the server and returns the first error code
// seen since construction (0 for none). Traps nest.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* dpy);
    ~ErrorTrap();
    int finish();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* dpy_;
    int saved_;
    bool done_ = false;
};

// Installs the connection-wide error and I/O error handlers.
void installErrorHandlers();

}  // namespace qw::x11
