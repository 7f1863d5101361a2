/*
 * Reads the backend's name by exact, case-sensitive comparison, and falls back on the two display
 * variables only when no name is given.
 */
#include "backend_choice.h"

#include <cstring>

#include "quote.h"

namespace qw {

namespace {
// An empty variable counts as unset, so an empty DISPLAY does not hold a Wayland session to X11.
bool set(const char* value) { return value && *value; }
}  // namespace

bool chooseBackend(const char* name, const char* display, const char* waylandDisplay, BackendKind& out,
                   std::string& error) {
    if (!set(name)) {
        // Programs on a desktop with Xwayland stay X clients, as they were.
        out = !set(display) && set(waylandDisplay) ? BackendKind::Wayland : BackendKind::X11;
        return true;
    }
    if (std::strcmp(name, "x11") == 0) {
        out = BackendKind::X11;
        return true;
    }
    if (std::strcmp(name, "wayland") == 0) {
        out = BackendKind::Wayland;
        return true;
    }
    if (std::strcmp(name, "headless") == 0) {
        out = BackendKind::Headless;
        return true;
    }
    // Only this path writes error, and it leaves out as the caller had it.
    error = "unknown backend '" + quoteText(name) +
            "' in QUILLWIN_BACKEND; the known ones are x11, wayland and headless";
    return false;
}

}  // namespace qw
