#include "spaceball_spnav.h"

#ifdef QW_HAVE_SPNAV

#include <sys/socket.h>

#include <cerrno>

#include <spnav.h>

#include <quillwin/quillwin.h>

#include "core/device_dispatch.h"
#include "core/poll_sources.h"

namespace qw {

namespace {

int g_fd = -1;
int g_buttons = 0;
bool g_daemonMissing = false;

// The daemon went away: its socket reads as end of file, and would keep poll()
// returning at once if it stayed registered.
bool daemonGone() {
    char c;
    ssize_t n = recv(g_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return false;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    return true;
}

void onReadable() {
    if (g_fd < 0)
        return;
    if (daemonGone()) {
        spnavClose();
        return;
    }
    spnav_event ev;
    // A callback may close the toolkit (glutExit), and with it the connection.
    while (g_fd >= 0 && spnav_poll_event(&ev)) {
        if (ev.type == SPNAV_EVENT_MOTION) {
            deliverSpaceballMotion(ev.motion.x, ev.motion.y, ev.motion.z);
            if (g_fd >= 0)
                deliverSpaceballRotate(ev.motion.rx, ev.motion.ry, ev.motion.rz);
        } else if (ev.type == SPNAV_EVENT_BUTTON) {
            // The daemon counts buttons from 0, the callback from 1.
            deliverSpaceballButton(ev.button.bnum + 1, ev.button.press ? GLUT_DOWN : GLUT_UP);
        }
    }
}

}  // namespace

void spnavOpen() {
    if (g_fd >= 0)
        return;
    // A failed attempt leaves libspnav's connection record allocated, and the
    // next attempt overwrites it: without a daemon, try once per process.
    if (g_daemonMissing)
        return;
    if (spnav_open() == -1) {
        g_daemonMissing = true;
        return;
    }
    int fd = spnav_fd();
    if (fd < 0) {
        spnav_close();
        return;
    }
    g_fd = fd;
    g_buttons = spnav_dev_buttons();
    if (g_buttons < 0)
        g_buttons = 0;
    addPollSource(g_fd, onReadable);
}

void spnavClose() {
    if (g_fd < 0)
        return;
    removePollSource(g_fd);
    spnav_close();
    g_fd = -1;
    g_buttons = 0;
}

bool spnavPresent() { return g_fd >= 0; }
int spnavButtonCount() { return g_buttons; }

}  // namespace qw

#else  // built without libspnav: there is never a real spaceball

namespace qw {

void spnavOpen() {}
void spnavClose() {}
bool spnavPresent() { return false; }
int spnavButtonCount() { return 0; }

}  // namespace qw

#endif
