/*
 * Decides whether a server is Xwayland, comparing the output's name only when the extension query
 * fails and the name is long enough.
 */
#include "x11_xwayland.h"

#include <cstring>

namespace qw::x11 {

bool isXwayland(Display* dpy, const XRROutputInfo& output) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error))
        return true;
    static const char kPrefix[] = "XWAYLAND";
    const size_t n = sizeof kPrefix - 1;
    return output.name && size_t(output.nameLen) >= n && std::strncmp(output.name, kPrefix, n) == 0;
}

}  // namespace qw::x11
