#include "state.h"

#include <ctime>

namespace qw {

// Never destroyed at process exit: its windows' GL and X resources go with
// the process, and a destructor running after exit() would only spend time
// (glutExit resets it in place).
ToolkitState& state() {
    static ToolkitState* s = new ToolkitState;
    return *s;
}

Window* findWindow(int id) {
    auto& windows = state().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* currentWindow() { return findWindow(state().currentWindow); }

int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t monotonicUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t elapsedMs() { return monotonicMs() - state().startMs; }
int64_t elapsedUs() { return monotonicUs() - state().startMs * 1000; }

}  // namespace qw
