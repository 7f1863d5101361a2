// The toolkit's own key repeat for Wayland, driven by a fake clock.
#include <gtest/gtest.h>

#include "wayland/key_repeat_schedule.h"

namespace {

using qw::wayland::KeyRepeatSchedule;

TEST(KeyRepeatSchedule, FirstRepeatAfterTheDelayThenOneEachIntervalUntilRelease) {
    KeyRepeatSchedule r;
    ASSERT_TRUE(r.setRate(25, 500));  // every 40 ms
    r.press(30, 1000);
    EXPECT_EQ(500, r.msUntilNext(1000));
    EXPECT_EQ(0, r.takeDue(1499));
    EXPECT_EQ(1, r.takeDue(1500));
    EXPECT_EQ(40, r.msUntilNext(1500));
    EXPECT_EQ(0, r.takeDue(1539));
    EXPECT_EQ(1, r.takeDue(1540));
    EXPECT_EQ(2, r.takeDue(1620));
    r.release(31);  // another key: the held one goes on
    EXPECT_EQ(1, r.takeDue(1660));
    r.release(30);
    EXPECT_EQ(-1, r.msUntilNext(1700));
    EXPECT_EQ(0, r.takeDue(5000));
}

TEST(KeyRepeatSchedule, ANewKeyTakesOverAndAStalledLoopCatchesUpOnlyAFew) {
    KeyRepeatSchedule r;
    ASSERT_TRUE(r.setRate(50, 100));  // every 20 ms
    r.press(30, 0);
    EXPECT_EQ(1, r.takeDue(100));
    r.press(48, 110);
    EXPECT_EQ(48u, r.key());
    EXPECT_EQ(100, r.msUntilNext(110));
    r.release(30);  // the key that no longer repeats
    EXPECT_TRUE(r.active());
    EXPECT_EQ(KeyRepeatSchedule::MAX_CATCH_UP, r.takeDue(10000));
    EXPECT_EQ(10, r.msUntilNext(10000)) << "the backlog is dropped, not kept";
    EXPECT_EQ(0, r.takeDue(10000));
}

TEST(KeyRepeatSchedule, RateZeroTheGlobalSwitchAndBadValues) {
    KeyRepeatSchedule r;
    ASSERT_TRUE(r.setRate(0, 200));  // the compositor: no repeat
    r.press(30, 0);
    EXPECT_EQ(-1, r.msUntilNext(0));
    EXPECT_EQ(0, r.takeDue(10000));

    ASSERT_TRUE(r.setRate(10, 200));
    r.press(30, 0);
    r.setEnabled(false, 100);
    EXPECT_EQ(-1, r.msUntilNext(300));
    EXPECT_EQ(0, r.takeDue(300));
    r.setEnabled(true, 1000);  // a key still held resumes, one interval on
    EXPECT_EQ(100, r.msUntilNext(1000));
    EXPECT_EQ(1, r.takeDue(1100));

    EXPECT_FALSE(r.setRate(-1, 200));
    EXPECT_FALSE(r.setRate(10, -5));
    EXPECT_EQ(10, r.rate());
    EXPECT_EQ(200, r.delayMs());
    ASSERT_TRUE(r.setRate(1 << 30, 1 << 30));  // a flood is capped
    EXPECT_EQ(KeyRepeatSchedule::MAX_RATE, r.rate());
    EXPECT_EQ(KeyRepeatSchedule::MAX_DELAY_MS, r.delayMs());
}

}  // namespace
