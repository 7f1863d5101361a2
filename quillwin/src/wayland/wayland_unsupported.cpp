// What a Wayland client cannot do: read the screen.
#include "wayland_backend.h"

namespace qw::wayland {

bool WaylandBackend::saveScreenshot(const std::string&, std::string& error) {
    error = "a Wayland client cannot read the screen";
    return false;
}

}  // namespace qw::wayland
