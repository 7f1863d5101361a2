/*
 * Calls the backend only when one exists and reports a switched mode.
 */
#include "mode_restore.h"

#include "backend.h"

namespace qw {

void restoreDesktopMode() {
    if (haveBackend() && backend().videoModeSwitched())
        backend().restoreVideoMode();
}

}  // namespace qw
