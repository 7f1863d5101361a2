#include "x11_crash_hook.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace qw::x11 {

namespace {

const char* armed() {
    static const char* how = std::getenv("QW_TEST_CRASH_IN_GAME_MODE");
    return how;
}

// A fault of this very thread, as a bad access would give (without one, so
// that the undefined-behaviour checker does not step in first).
void fault() { raise(SIGSEGV); }

}  // namespace

void crashHookInGameMode(Display* dpy) {
    const char* how = armed();
    if (!how)
        return;
    std::atomic<bool> locked = false;
    std::thread([dpy, &locked] {
        XLockDisplay(dpy);
        locked = true;
        for (;;)
            pause();
    }).detach();
    while (!locked)
        usleep(1000);
    if (std::strcmp(how, "threads") == 0) {
        for (int i = 0; i < 4; ++i)
            std::thread(fault).detach();
        for (;;)
            pause();
    }
    std::abort();
}

}  // namespace qw::x11
