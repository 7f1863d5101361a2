#include "x11_error_trap.h"

#include <vector>

namespace qw::x11 {

namespace {

// The open traps, innermost last, each with the serial of its first
// request; an error belongs to the innermost trap it follows.
struct Trap {
    unsigned long firstSerial;
    int error;
};
std::vector<Trap> traps;

}  // namespace

bool trapTakes(const XErrorEvent& e) {
    for (auto t = traps.rbegin(); t != traps.rend(); ++t)
        if (e.serial >= t->firstSerial) {
            if (t->error == 0) t->error = e.error_code;
            return true;
        }
    return false;
}

// Errors of earlier requests are not ours: the serial tells them apart,
// with no need to wait for the server.
ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy) { traps.push_back(Trap{dpy_ ? NextRequest(dpy_) : 0, 0}); }

int ErrorTrap::finish() {
    if (!done_ && dpy_) XSync(dpy_, False);
    return finishAfterReply();
}

// Traps end in the reverse order of their start (they live on the stack).
int ErrorTrap::finishAfterReply() {
    if (!done_) {
        done_ = true;
        code_ = traps.back().error;
        traps.pop_back();
    }
    return code_;
}

ErrorTrap::~ErrorTrap() { finish(); }

}  // namespace qw::x11
