// The X11 backend when it is the one in use.
#include "core/backend.h"
#include "platform/backend_makers.h"
#include "x11_backend.h"

namespace qw {

Backend* makeX11Backend() { return new x11::X11Backend(); }

x11::X11Backend* x11::instance() {
    return haveBackend() ? dynamic_cast<x11::X11Backend*>(&backend()) : nullptr;
}

}  // namespace qw
