// The one backend instance, as QUILLWIN_BACKEND and the display variables choose.
#include <cstdlib>
#include <string>

#include "core/backend.h"
#include "core/backend_choice.h"
#include "core/report.h"
#include "platform/backend_makers.h"

namespace qw {

namespace {
// A plain pointer: at process exit the backend is not destroyed (closeAtExit
// has done what must outlive the process); glutExit destroys it.
Backend* theBackend = nullptr;
BackendKind theKind = BackendKind::X11;
}  // namespace

Backend& backend() { return *theBackend; }

bool haveBackend() { return theBackend != nullptr; }

BackendKind backendKind() { return theKind; }

void createBackend() {
    if (theBackend) return;
    std::string error;
    BackendKind kind;
    if (!chooseBackend(std::getenv("QUILLWIN_BACKEND"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), kind,
                       error)) {
        fatal("%s", error.c_str());
        return;
    }
    theKind = kind;
    if (kind == BackendKind::Headless)
        theBackend = makeHeadlessBackend();
    else if (kind == BackendKind::Wayland)
        theBackend = makeWaylandBackend();
    else
        theBackend = makeX11Backend();
}

void destroyBackend() {
    if (theBackend) {
        theBackend->close();
        delete theBackend;
        theBackend = nullptr;
    }
}

}  // namespace qw
