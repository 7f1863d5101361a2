/*
 * Polls a condition against a steady-clock deadline, cutting each sleep to the time left so that
 * the wait does not overshoot by a whole interval.
 */
#include "wait.h"

#include <thread>

namespace qw::test {

bool waitUntil(const std::function<bool()>& condition, Millis timeout, Millis poll) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return condition();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, deadline - now));
  }
}

}  // namespace qw::test
