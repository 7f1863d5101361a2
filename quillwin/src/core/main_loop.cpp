#include "main_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include <quillwin/quillwin.h>

#include "dispatch.h"
#include "joystick_poll.h"
#include "poll_sources.h"
#include "state.h"
#include "timers.h"
#include "windows.h"

namespace qw {

namespace {

std::map<int, std::function<void()>> g_sources;
std::map<int, std::function<void()>> g_hooks;
int g_nextHook = 1;
int g_wakePipe[2] = {-1, -1};

void ensureWakePipe() {
    if (g_wakePipe[0] >= 0)
        return;
    if (pipe2(g_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        g_wakePipe[0] = g_wakePipe[1] = -1;
}

void drainWakePipe() {
    char buf[64];
    while (g_wakePipe[0] >= 0 && read(g_wakePipe[0], buf, sizeof buf) > 0) {
    }
}

// Waits up to timeoutUs microseconds (-1: for ever) for the connection and
// the extra sources, and runs the handlers of the readable sources. Timers
// are due to the microsecond, so the wait is as fine as that.
void serviceSources(int64_t timeoutUs) {
    std::vector<pollfd> fds;
    if (haveBackend())
        fds.push_back({backend().connectionFd(), POLLIN, 0});
    ensureWakePipe();
    if (g_wakePipe[0] >= 0)
        fds.push_back({g_wakePipe[0], POLLIN, 0});
    size_t firstSource = fds.size();
    for (auto& [fd, handler] : g_sources)
        fds.push_back({fd, POLLIN, 0});
    if (timeoutUs == 0 && fds.size() == firstSource)
        return;
    timespec timeout{time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
    int n = ppoll(fds.data(), fds.size(), timeoutUs < 0 ? nullptr : &timeout, nullptr);
    if (n <= 0)
        return;
    if (g_wakePipe[0] >= 0)
        drainWakePipe();
    for (size_t i = firstSource; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        auto it = g_sources.find(fds[i].fd);
        if (it != g_sources.end()) {
            auto handler = it->second;  // the handler may remove its own source
            handler();
            if (!state().initialised)
                return;
        }
    }
}

bool idleRegistered() { return bool(state().idle); }

bool g_passHadWindows = false;

// Once the loop is to return, the rest of the pass calls no timer, idle or
// display callback: they would run with no window left, or after the
// program asked to stop.
bool loopReturning() {
    const ToolkitState& s = state();
    return !s.initialised || s.leaveLoop ||
           (g_passHadWindows && s.actionOnWindowClose == GLUT_ACTION_CONTINUE_EXECUTION && s.windows.empty());
}

// Microseconds the loop may sleep: -1 forever, 0 not at all.
int64_t sleepBudget() {
    ToolkitState& s = state();
    if (s.leaveLoop || idleRegistered() || anyWindowWork())
        return 0;
    if (haveBackend() && backend().hasBufferedEvents())
        return 0;
    int64_t budget = usUntilNextTimer();
    if (int64_t untilPoll = msUntilJoystickPoll(); untilPoll >= 0)
        budget = budget < 0 ? untilPoll * 1000 : std::min(budget, untilPoll * 1000);
    if (budget > 1000000000)
        budget = 1000000000;
    return budget;
}

}  // namespace

void addPollSource(int fd, std::function<void()> onReadable) { g_sources[fd] = std::move(onReadable); }
void removePollSource(int fd) { g_sources.erase(fd); }

int addLoopHook(std::function<void()> hook) {
    int id = g_nextHook++;
    g_hooks[id] = std::move(hook);
    return id;
}
void removeLoopHook(int id) { g_hooks.erase(id); }

void wakeLoop() {
    ensureWakePipe();
    if (g_wakePipe[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(g_wakePipe[1], &c, 1);
        (void)ignored;
    }
}

void loopIteration() {
    ToolkitState& s = state();
    if (!s.initialised)
        return;
    // A leave asked for in an earlier glutMainLoopEvent pass has been served.
    if (!s.loopRunning)
        s.leaveLoop = false;
    g_passHadWindows = !s.windows.empty();
    std::vector<Event> events;
    backend().pendingEvents(events);
    dispatchEvents(events);
    if (!s.initialised)
        return;
    serviceSources(0);
    if (!s.initialised)
        return;
    auto hooks = g_hooks;
    for (auto& [id, hook] : hooks) {
        hook();
        if (!s.initialised)
            return;
    }
    if (!loopReturning())
        pollJoysticks();
    if (!s.initialised)
        return;
    if (!loopReturning())
        fireDueTimers(loopReturning);
    if (!s.initialised)
        return;
    if (s.idle && !loopReturning()) {
        s.idle();
        if (!s.initialised)
            return;
    }
    if (!loopReturning())
        processWindowWork(loopReturning);
    if (s.initialised)
        backend().flush();
}

void runMainLoop() {
    ToolkitState& s = state();
    s.leaveLoop = false;
    s.loopRunning = true;
    while (s.initialised && !s.leaveLoop) {
        loopIteration();
        if (!s.initialised || s.leaveLoop)
            break;
        if (s.actionOnWindowClose == GLUT_ACTION_CONTINUE_EXECUTION && s.windows.empty())
            break;
        int64_t budget = sleepBudget();
        if (budget != 0)
            serviceSources(budget);
    }
    s.loopRunning = false;
    s.leaveLoop = false;
}

void shutdownLoop() {
    g_sources.clear();
    g_hooks.clear();
    for (int& fd : g_wakePipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

}  // namespace qw
