// The event loop entry points.
#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/main_loop.h"

using namespace qw;

extern "C" {

// Entry points for running the loop, making one pass and asking it to stop; each checks start-up
// first.
QW_API void glutMainLoop(void) {
    if (!requireInit("glutMainLoop"))
        return;
    if (state().loopRunning) {
        warning("glutMainLoop: the main loop is already running");
        return;
    }
    runMainLoop();
}

QW_API void glutMainLoopEvent(void) {
    if (!requireInit("glutMainLoopEvent"))
        return;
    loopIteration();
}

QW_API void glutLeaveMainLoop(void) {
    if (!requireInit("glutLeaveMainLoop"))
        return;
    // Only raises a flag, so the calling callback continues to its end.
    state().leaveLoop = true;
}

}  // extern "C"
