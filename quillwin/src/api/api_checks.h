// Argument and state checks shared by the API functions.
#pragma once

#include "core/report.h"
#include "core/state.h"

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

}  // namespace qw
