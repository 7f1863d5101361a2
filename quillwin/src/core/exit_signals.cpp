/*
 * Turns an exit signal into ordinary loop work: the handler just records the number and wakes the
 * loop, and a loop hook then runs the client's hook and raises the signal again under its earlier
 * disposition.
 */
#include "exit_signals.h"

#include <csignal>

#include "poll_sources.h"

namespace qw {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct sigaction g_previous[NSIG];
bool g_watched[NSIG] = {};
volatile sig_atomic_t g_pending = 0;
void (*g_hook)() = nullptr;
int g_loopHook = 0;

void onSignal(int sig) {
    g_pending = sig;
    wakeLoop();
}

void servicePending() {
    int sig = g_pending;
    if (!sig)
        return;
    // Cleared before the hook runs, so a signal arriving meanwhile is kept for the next pass.
    g_pending = 0;
    if (g_hook)
        g_hook();
    struct sigaction ours {};
    sigaction(sig, &g_previous[sig], &ours);
    raise(sig);  // ends the process unless the program handles it
    // Reached when the earlier disposition let the process live; with our handler back in place,
    // the next signal goes through the loop too.
    sigaction(sig, &ours, nullptr);
}

}  // namespace

void watchExitSignals(void (*hook)()) {
    g_hook = hook;
    for (int sig : kSignals) {
        if (g_watched[sig])
            continue;
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        if (sigaction(sig, &sa, &g_previous[sig]) == 0)
            g_watched[sig] = true;
    }
    if (!g_loopHook)
        g_loopHook = addLoopHook(servicePending);
}

void unwatchExitSignals() {
    for (int sig : kSignals) {
        if (g_watched[sig])
            sigaction(sig, &g_previous[sig], nullptr);
        g_watched[sig] = false;
    }
    if (g_loopHook)
        removeLoopHook(g_loopHook);
    g_loopHook = 0;
    g_hook = nullptr;
}

}  // namespace qw
