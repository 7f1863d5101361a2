// Which window-system backend a process uses, from QUILLWIN_BACKEND.
#pragma once

#include <string>

namespace qw {

enum class BackendKind { X11, Headless, Wayland };

// name is QUILLWIN_BACKEND. Unset or empty: X11 when DISPLAY is set, else
// Wayland when WAYLAND_DISPLAY is set, else X11 (whose opening then says
// what can be chosen). False, with a message listing the known names, for
// any other name.
bool chooseBackend(const char* name, const char* display, const char* waylandDisplay, BackendKind& out,
                   std::string& error);

// The kind createBackend made (X11 until then).
BackendKind backendKind();

}  // namespace qw
