// The one backend instance on this platform.
#include <memory>

#include "core/backend.h"
#include "x11_backend.h"

namespace qw {

namespace {
std::unique_ptr<x11::X11Backend> theBackend;
}

Backend& backend() { return *theBackend; }

bool haveBackend() { return theBackend != nullptr; }

void createBackend() {
    if (!theBackend) theBackend = std::make_unique<x11::X11Backend>();
}

void destroyBackend() {
    if (theBackend) {
        theBackend->close();
        theBackend.reset();
    }
}

x11::X11Backend* x11::instance() { return theBackend.get(); }

}  // namespace qw
