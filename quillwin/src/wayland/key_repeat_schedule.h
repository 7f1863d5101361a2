// When a held key repeats. Wayland compositors only say how fast keys should
// repeat; the client makes the repeats itself. Times are milliseconds on a
// clock the caller owns, so the schedule can be driven by a fake one.
#pragma once

#include <cstdint>

namespace qw::wayland {

class KeyRepeatSchedule {
public:
    // Faster than any keyboard setting people use; a compositor asking for
    // more would only flood the program.
    static constexpr int MAX_RATE = 100;
    static constexpr int MAX_DELAY_MS = 10000;
    // Repeats a stalled loop catches up on at once; the rest are dropped.
    static constexpr int MAX_CATCH_UP = 4;

    // Characters per second (0: keys do not repeat) and the wait before the
    // first repeat. False, and nothing changed, for a negative value.
    bool setRate(int ratePerSecond, int delayMs);
    int rate() const { return rate_; }
    int delayMs() const { return delay_; }

    // The program's global setting: off stops repeating; on resumes a key
    // still held, one interval from now.
    void setEnabled(bool on, int64_t nowMs);
    bool enabled() const { return enabled_; }

    // The key now held starts its wait; it replaces any key repeating before.
    void press(uint32_t key, int64_t nowMs);
    // Stops when key is the one repeating.
    void release(uint32_t key);
    void stop();

    bool active() const { return holding_ && enabled_ && rate_ > 0; }
    uint32_t key() const { return key_; }

    // Milliseconds until the next repeat is due (0: overdue), -1 for none.
    int64_t msUntilNext(int64_t nowMs) const;
    // How many repeats are due by now, at most MAX_CATCH_UP, and moves on
    // past them.
    int takeDue(int64_t nowMs);

private:
    int64_t intervalMs() const { return rate_ > 0 ? 1000 / rate_ : 0; }

    int rate_ = 25;    // the usual X server defaults until the compositor says
    int delay_ = 660;
    bool enabled_ = true;
    bool holding_ = false;
    uint32_t key_ = 0;
    int64_t next_ = 0;  // when the next repeat is due
};

}  // namespace qw::wayland
