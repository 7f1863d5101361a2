// Argument and state checks shared by the API functions.
#pragma once

#include "core/report.h"
#include "core/state.h"
#include "core/window_limits.h"

namespace qw {

// The toolkit must be initialised for `what`; reports and returns false otherwise.
inline bool requireInit(const char* what) {
    if (state().initialised)
        return true;
    fatal("%s called before glutInit", what);
    return false;
}

// The current window, or null after reporting that there is none.
inline Window* requireWindow(const char* what) {
    if (!requireInit(what))
        return nullptr;
    if (Window* w = currentWindow())
        return w;
    fatal("%s called with no current window", what);
    return nullptr;
}

// A window size X and the renderer can take; warns about any other.
inline bool checkWindowSize(const char* what, long long width, long long height) {
    if (windowSizeInRange(width, height))
        return true;
    warning("%s: invalid size %lldx%lld (1 to %lld each), ignored", what, width, height, kMaxWindowSide);
    return false;
}

// A window position within X's coordinates; warns about any other.
inline bool checkWindowPosition(const char* what, long long x, long long y) {
    if (windowPositionInRange(x, y))
        return true;
    warning("%s: invalid position %lld,%lld (%lld to %lld each), ignored", what, x, y, kMinWindowCoord,
            kMaxWindowCoord);
    return false;
}

}  // namespace qw
