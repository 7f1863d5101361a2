// Which window-system backend a process uses, from QUILLWIN_BACKEND.
#pragma once

#include <string>

namespace qw {

enum class BackendKind { X11, Headless };

// Unset or empty means X11. False, with a message listing the known names,
// for any other name.
bool chooseBackend(const char* name, BackendKind& out, std::string& error);

// The kind createBackend made (X11 until then).
BackendKind backendKind();

}  // namespace qw
