/*
 * Tracks one held key and when its next repeat falls due: press sets that time, msUntilNext
 * reports the wait, and takeDue counts the repeats and moves it on.
 */
#include "key_repeat_schedule.h"

#include <algorithm>

namespace qw::wayland {

bool KeyRepeatSchedule::setRate(int ratePerSecond, int delayMs) {
    if (ratePerSecond < 0 || delayMs < 0)
        return false;
    // The cap keeps a positive rate's interval at 10 ms or more, so takeDue never divides by zero.
    rate_ = std::min(ratePerSecond, MAX_RATE);
    delay_ = std::min(delayMs, MAX_DELAY_MS);
    return true;
}

void KeyRepeatSchedule::setEnabled(bool on, int64_t nowMs) {
    if (on && !enabled_ && holding_)
        next_ = nowMs + intervalMs();
    enabled_ = on;
}

void KeyRepeatSchedule::press(uint32_t key, int64_t nowMs) {
    holding_ = true;
    key_ = key;
    next_ = nowMs + delay_;
}

void KeyRepeatSchedule::release(uint32_t key) {
    if (holding_ && key == key_)
        holding_ = false;
}

void KeyRepeatSchedule::stop() { holding_ = false; }

int64_t KeyRepeatSchedule::msUntilNext(int64_t nowMs) const {
    if (!active())
        return -1;
    return std::max<int64_t>(0, next_ - nowMs);
}

int KeyRepeatSchedule::takeDue(int64_t nowMs) {
    if (!active() || nowMs < next_)
        return 0;
    const int64_t interval = intervalMs();
    // With interval 40 and 100 ms late, 100 / 40 + 1 = 3 are due and next_ lands 20 ms ahead.
    const int64_t due = (nowMs - next_) / interval + 1;
    next_ += due * interval;
    return int(std::min<int64_t>(due, MAX_CATCH_UP));
}

}  // namespace qw::wayland
