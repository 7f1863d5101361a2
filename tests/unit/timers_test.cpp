/*
 * Checks the toolkit's one-shot timers: firing order, timers added from inside a callback, and
 * user data. No test sleeps; the fixture moves the recorded start time back instead, so elapsed
 * time grows at once. The plain callbacks report through g_fired, which is global like the timer
 * queue, so both are emptied before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "core/timers.h"

namespace {

std::vector<int> g_fired;

void record(int value) { g_fired.push_back(value); }

// Adding 100 tells the second timer's value from the first: 1 leads to 101.
void recordAndRearm(int value) {
    g_fired.push_back(value);
    qw::Callback<int> again;
    again.setPlain(record);
    qw::addTimer(0, again, value + 100);
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        qw::state().initialised = true;  // timers need no window system
        qw::state().startMs = qw::monotonicMs() - 1000;
        qw::clearTimers();
        g_fired.clear();
    }
    void TearDown() override {
        qw::clearTimers();
        qw::state().initialised = false;
    }
    static qw::Callback<int> plain(void (*fn)(int)) {
        qw::Callback<int> cb;
        cb.setPlain(fn);
        return cb;
    }
    // Lets the clock pass the given delay, then fires what is due.
    static void fireAfter(int ms) {
        qw::state().startMs -= ms;
        qw::fireDueTimers();
    }
};

TEST_F(Timers, FireInDueOrderThenRegistrationOrder) {
    qw::addTimer(30, plain(record), 3);
    qw::addTimer(10, plain(record), 1);
    qw::addTimer(20, plain(record), 2);
    qw::addTimer(10, plain(record), 11);
    qw::fireDueTimers();
    EXPECT_TRUE(g_fired.empty());
    // 15 ms passes both 10 ms timers and stops 5 ms short of the 20 ms one, a margin for the real
    // clock, which keeps running.
    fireAfter(15);
    EXPECT_EQ(g_fired, (std::vector<int>{1, 11}));
    fireAfter(100);
    EXPECT_EQ(g_fired, (std::vector<int>{1, 11, 2, 3}));
    EXPECT_EQ(qw::usUntilNextTimer(), -1);
}

TEST_F(Timers, ATimerAddedByACallbackWaitsForTheNextPass) {
    qw::addTimer(0, plain(recordAndRearm), 1);
    qw::fireDueTimers();
    EXPECT_EQ(g_fired, (std::vector<int>{1}));
    // A wait of 0 means a timer is already due, while -1 means there is none. If a pass also ran
    // timers added during it, a callback that re-adds itself with no delay would keep the pass
    // from ending.
    EXPECT_EQ(qw::usUntilNextTimer(), 0);
    qw::fireDueTimers();
    EXPECT_EQ(g_fired, (std::vector<int>{1, 101}));
}

TEST_F(Timers, UserDataIsHandedBack) {
    static void* seen = nullptr;
    static int seenValue = 0;
    int token = 0;
    qw::Callback<int> cb;
    cb.setUcall([](int v, void* d) { seen = d; seenValue = v; }, &token);
    qw::addTimer(5, cb, 42);
    fireAfter(10);
    EXPECT_EQ(seen, &token);
    EXPECT_EQ(seenValue, 42);
}

}  // namespace
