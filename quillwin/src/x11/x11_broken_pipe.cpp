/*
 * Decides in a signal handler, by a poll that does not wait on the stored descriptor, whether a
 * SIGPIPE belongs to the watched connection, and hands the others to the default action.
 */
#include "x11_broken_pipe.h"

#include <poll.h>
#include <signal.h>

namespace qw::x11 {

namespace {

volatile sig_atomic_t g_connectionFd = -1;
bool g_installed = false;

bool connectionBroken(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

void onBrokenPipe(int) {
    const int fd = g_connectionFd;
    if (fd >= 0 && connectionBroken(fd))
        return;  // the write fails with EPIPE, and Xlib reports it
    // SIGPIPE is blocked while its handler runs, so the raised one is delivered on return and ends
    // the process.
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
}

}  // namespace

void watchConnectionForBrokenPipe(int fd) {
    g_connectionFd = fd;
    if (g_installed)
        return;
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
        return;  // the program has its own
    struct sigaction act {};
    act.sa_handler = onBrokenPipe;
    sigemptyset(&act.sa_mask);
    g_installed = sigaction(SIGPIPE, &act, nullptr) == 0;
}

void stopWatchingForBrokenPipe() { g_connectionFd = -1; }

}  // namespace qw::x11
