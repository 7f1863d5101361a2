// One-shot timers, fired in due order (registration order among equals).
#pragma once

#include <cstdint>

#include "state.h"

namespace qw {

void addTimer(unsigned msecs, Callback<int> fn, int value);
// Microseconds until the earliest timer is due (0 when overdue), -1 when none.
int64_t usUntilNextTimer();
// Fires the timers due now; timers added by those callbacks wait for the
// next call. Stops early once stop() (when given) turns true.
void fireDueTimers(bool (*stop)() = nullptr);
void clearTimers();

}  // namespace qw
