// The one backend instance on this platform.
#include "core/backend.h"
#include "x11_backend.h"

namespace qw {

namespace {
// A plain pointer: at process exit the backend is not destroyed (closeAtExit
// has done what must outlive the process); glutExit destroys it.
x11::X11Backend* theBackend = nullptr;
}  // namespace

Backend& backend() { return *theBackend; }

bool haveBackend() { return theBackend != nullptr; }

void createBackend() {
    if (!theBackend) theBackend = new x11::X11Backend();
}

void destroyBackend() {
    if (theBackend) {
        theBackend->close();
        delete theBackend;
        theBackend = nullptr;
    }
}

x11::X11Backend* x11::instance() { return theBackend; }

}  // namespace qw
