// What a Wayland client cannot do: read the screen, or feed the seat
// input of its own.
#include "wayland_backend.h"

#include "core/synthetic_input_report.h"

namespace qw::wayland {

void WaylandBackend::injectInput(const SyntheticInput&) {
    reportUndeliveredInput("a Wayland client cannot send input to the compositor's seat");
}

bool WaylandBackend::saveScreenshot(const std::string&, std::string& error) {
    error = "a Wayland client cannot read the screen";
    return false;
}

}  // namespace qw::wayland
