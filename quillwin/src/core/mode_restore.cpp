#include "mode_restore.h"

#include <csignal>
#include <cstdlib>

#include "backend.h"
#include "poll_sources.h"

namespace qw {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction g_previous[NSIG];
bool g_guarded[NSIG] = {};
bool g_atexit = false;
int g_hook = 0;
volatile sig_atomic_t g_pendingSignal = 0;
void (*g_exitHook)() = nullptr;

void onSignal(int sig) {
    g_pendingSignal = sig;
    wakeLoop();
}

void onCrash(int sig) {
    // Best effort from inside a broken process: the connection may be in
    // any state, but a desktop left at the game's mode is worse.
    restoreDesktopMode();
    sigaction(sig, &g_previous[sig], nullptr);
    raise(sig);
}

void install(int sig, void (*handler)(int)) {
    if (g_guarded[sig])
        return;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
        return;  // nohup and friends: keep it ignored
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = handler == onCrash ? SA_RESETHAND : 0;
    if (sigaction(sig, &sa, &g_previous[sig]) == 0)
        g_guarded[sig] = true;
}

// From the loop: restore, then let the signal take the course it had.
void servicePendingSignal() {
    int sig = g_pendingSignal;
    if (!sig)
        return;
    g_pendingSignal = 0;
    restoreDesktopMode();
    if (g_exitHook)
        g_exitHook();
    struct sigaction ours {};
    sigaction(sig, &g_previous[sig], &ours);
    g_guarded[sig] = false;
    raise(sig);  // ends the process unless the program handles it
    sigaction(sig, &ours, &g_previous[sig]);
    g_guarded[sig] = true;
}

}  // namespace

void setSignalExitHook(void (*hook)()) { g_exitHook = hook; }

void restoreDesktopMode() {
    if (haveBackend() && backend().videoModeSwitched())
        backend().restoreVideoMode();
}

void guardModeRestore() {
    if (!g_atexit) {
        std::atexit(restoreDesktopMode);
        g_atexit = true;
    }
    for (int sig : kSignals)
        install(sig, onSignal);
    for (int sig : kCrashSignals)
        install(sig, onCrash);
    removeLoopHook(g_hook);  // glutExit may have dropped it already
    g_hook = addLoopHook(servicePendingSignal);
}

}  // namespace qw
