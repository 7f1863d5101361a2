#include "state.h"

#include <ctime>

namespace qw {

ToolkitState& state() {
    static ToolkitState s;
    return s;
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
