/*
 * Keeps one-shot timers as a heap in the toolkit state, the earliest at the front, where waiting
 * and firing both look.
 */
#include "timers.h"

#include <algorithm>

namespace qw {

namespace {

// Min-heap on (due, order).
bool later(const TimerEntry& a, const TimerEntry& b) {
    // The standard heap keeps its largest element in front, so "greater" here means due later.
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

}  // namespace

void addTimer(unsigned msecs, Callback<int> fn, int value) {
    ToolkitState& s = state();
    TimerEntry t;
    // Widened before multiplying: 5,000,000 ms is 5,000,000,000 us, too much for 32 bits.
    t.due = elapsedUs() + int64_t(msecs) * 1000;
    t.order = s.timerOrder++;
    t.fn = fn;
    t.value = value;
    s.timers.push_back(t);
    std::push_heap(s.timers.begin(), s.timers.end(), later);
}

int64_t usUntilNextTimer() {
    const auto& timers = state().timers;
    if (timers.empty())
        return -1;
    return std::max<int64_t>(0, timers.front().due - elapsedUs());
}

void fireDueTimers(bool (*stop)()) {
    ToolkitState& s = state();
    if (s.timers.empty())
        return;
    int64_t now = elapsedUs();
    uint64_t limit = s.timerOrder;  // only those registered before this pass
    while (!s.timers.empty() && s.timers.front().due <= now && s.timers.front().order < limit) {
        std::pop_heap(s.timers.begin(), s.timers.end(), later);
        // Copied and removed before the call, since the callback may add timers and so move the
        // vector's storage.
        TimerEntry t = s.timers.back();
        s.timers.pop_back();
        t.fn(t.value);
        if (!s.initialised)
            return;  // glutExit from inside the callback
        if (stop && stop())
            return;
    }
}

void clearTimers() {
    state().timers.clear();
}

}  // namespace qw
