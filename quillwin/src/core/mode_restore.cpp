#include "mode_restore.h"

#include <cstdlib>

#include "backend.h"

namespace qw {

namespace {

bool g_atexit = false;

}  // namespace

void restoreDesktopMode() {
    if (haveBackend() && backend().videoModeSwitched())
        backend().restoreVideoMode();
}

void guardModeRestore() {
    if (!g_atexit) {
        std::atexit(restoreDesktopMode);
        g_atexit = true;
    }
}

}  // namespace qw
