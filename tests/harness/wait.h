#pragma once
// Condition waits. Every wait in the harness goes through waitUntil: it polls
// a predicate until it holds or the time is up, so a test never sleeps for a
// guessed duration.

#include <chrono>
#include <functional>

namespace qw::test {

using Millis = std::chrono::milliseconds;

// Generous on purpose: a wait that succeeds returns as soon as its condition
// holds, and the sanitizer build with software rendering is slow to start.
inline constexpr Millis kDefaultTimeout{20000};
inline constexpr Millis kDefaultPoll{10};

// Polls `condition` until it returns true (-> true) or `timeout` has passed
// (-> false). The condition is always evaluated at least once, and once more
// after the deadline, so a condition that became true during the last poll
// interval is not reported as a timeout.
bool waitUntil(const std::function<bool()>& condition, Millis timeout = kDefaultTimeout,
               Millis poll = kDefaultPoll);

}  // namespace qw::test
