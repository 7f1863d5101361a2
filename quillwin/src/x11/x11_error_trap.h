// Trapping the X errors of chosen requests, for any connection.
#pragma once

#include <X11/Xlib.h>

namespace qw::x11 {

// Collects X errors instead of reporting them, for requests that may
// legitimately fail (context creation, focus changes, races with the window
// manager). finish() waits for the server and returns the first error code
// seen for the requests made since construction (0 for none); errors of
// earlier requests are handled as usual. Traps nest.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* dpy);
    ~ErrorTrap();
    int finish();
    // The same without waiting, when the last trapped request waited for
    // its reply: the server answers in order, so every error is in by then.
    int finishAfterReply();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* dpy_;
    bool done_ = false;
    int code_ = 0;
};

// For the connection's error handler: true when an open trap takes the
// error (it is then recorded there and not to be reported).
bool trapTakes(const XErrorEvent& e);

}  // namespace qw::x11
