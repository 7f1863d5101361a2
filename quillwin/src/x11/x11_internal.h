// Helpers shared by the backend's source files (not for other parts).
#pragma once

#include "x11_backend.h"
#include "x11_error_trap.h"

namespace qw::x11 {

// Installs the connection-wide error and I/O error handlers.
void installErrorHandlers();

}  // namespace qw::x11
