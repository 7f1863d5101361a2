// wl_touch's events as numbered touch events, frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "wayland/touch_frames.h"

namespace {

using qw::Event;
using qw::EventType;
using qw::wayland::TouchFrames;

// Wayland's 24.8 fixed point, in 1/256ths: 10.75 becomes 2752 and -0.5 becomes -128.
int32_t fixed(double v) { return int32_t(v * 256.0); }

std::string describe(const Event& e) {
    const char* kind = e.type == EventType::TouchDown ? "down" : e.type == EventType::TouchMove ? "move" : "up";
    return std::string(kind) + " #" + std::to_string(e.id) + " w" + std::to_string(e.window) + " " +
           std::to_string(e.x) + "," + std::to_string(e.y);
}

class WaylandTouchFrames : public ::testing::Test {
protected:
    // The window table is global, so windows left in it would reach the next test.
    void TearDown() override { qw::state().windows.clear(); }
    // A window counts as taking touches once its multiButton callback is set; x and y are relative
    // to the parent.
    void add(int id, int parent, int x, int y, bool touch) {
        auto win = std::make_unique<qw::Window>();
        win->id = id;
        win->parent = parent;
        win->x = x;
        win->y = y;
        if (touch)
            win->cb.multiButton.setPlain([](int, int, int, int, int) {});
        qw::state().windows[id] = std::move(win);
    }
    // Empties the list, so each expectation covers only the events since the previous call.
    std::vector<std::string> seen() {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(describe(e));
        events.clear();
        return out;
    }
    // Declared before touch, whose callback appends here, so that it is built first and destroyed
    // last.
    std::vector<Event> events;
    TouchFrames touch{[this](const Event& e) { events.push_back(e); }};
};

TEST_F(WaylandTouchFrames, ContactsTakeTheSmallestFreeNumberAndEventsWaitForTheFrame) {
    add(1, 0, 0, 0, true);
    touch.down(1, 900, fixed(10.75), fixed(20.5));
    // -0.5 must come out as -1: positions round down, not towards zero, which would give 0.
    touch.down(1, 4, fixed(-0.5), fixed(3));
    EXPECT_TRUE(events.empty());
    touch.frame();
    EXPECT_EQ((std::vector<std::string>{"down #0 w1 10,20", "down #1 w1 -1,3"}), seen());

    touch.motion(900, fixed(11), fixed(21));
    touch.motion(900, fixed(12), fixed(22));  // only the last motion in a frame counts
    touch.motion(4, fixed(5), fixed(6));
    touch.up(900);
    touch.motion(77, fixed(1), fixed(1));  // never went down
    touch.up(77);
    touch.frame();
    // The up carries no position of its own and reports the contact's last one, 12,22.
    EXPECT_EQ((std::vector<std::string>{"move #0 w1 12,22", "move #1 w1 5,6", "up #0 w1 12,22"}), seen());

    touch.down(1, 900, fixed(1), fixed(1));  // the compositor reuses ids once up
    touch.down(1, 4, fixed(1), fixed(1));    // already down: ignored
    touch.frame();
    EXPECT_EQ((std::vector<std::string>{"down #0 w1 1,1"}), seen());
    EXPECT_EQ(2u, touch.liveContacts());
}

TEST_F(WaylandTouchFrames, ATouchGoesToTheNearestWindowThatTakesTouchesInItsCoordinates) {
    add(1, 0, 0, 0, true);
    add(2, 1, 30, 40, false);  // a subwindow without multi-touch callbacks
    add(3, 2, 5, 5, false);
    add(4, 0, 0, 0, false);    // a top-level that takes none
    // Windows 3 and 2 take no touches, so window 1 gets it with both offsets added: 1+5+30 = 36
    // and 2+5+40 = 47.
    touch.down(3, 1, fixed(1), fixed(2));
    touch.motion(1, fixed(2), fixed(3));
    // With no taker up to the top-level the contact is dropped, so its later motion reports
    // nothing and it isn't counted as live.
    touch.down(4, 2, fixed(1), fixed(1));
    touch.down(0, 3, fixed(1), fixed(1));  // a surface that is not ours
    touch.motion(2, fixed(1), fixed(1));
    touch.frame();
    EXPECT_EQ((std::vector<std::string>{"down #0 w1 36,47", "move #0 w1 37,48"}), seen());
    EXPECT_EQ(1u, touch.liveContacts());
}

TEST_F(WaylandTouchFrames, CancelEndsEveryTouchAndAGoneWindowDropsItsOwn) {
    add(1, 0, 0, 0, true);
    add(2, 0, 0, 0, true);
    touch.down(1, 10, fixed(1), fixed(1));
    touch.down(2, 11, fixed(2), fixed(2));
    touch.frame();
    // No frame follows this motion: cancel itself must deliver it, then an up for each contact at
    // its last position.
    touch.motion(10, fixed(7), fixed(8));
    touch.cancel();
    EXPECT_EQ((std::vector<std::string>{"down #0 w1 1,1", "down #1 w2 2,2", "move #0 w1 7,8", "up #0 w1 7,8",
                                        "up #1 w2 2,2"}),
              seen());
    EXPECT_EQ(0u, touch.liveContacts());

    touch.down(1, 20, fixed(1), fixed(1));
    touch.down(2, 21, fixed(1), fixed(1));
    // The contact's waiting down goes with its window, and no up is sent. Contact 21 keeps number
    // 1, since 0 was still taken when it went down.
    touch.windowGone(1);
    touch.motion(20, fixed(3), fixed(3));
    touch.frame();
    EXPECT_EQ((std::vector<std::string>{"down #1 w2 1,1"}), seen());
    touch.down(2, 22, fixed(1), fixed(1));  // window 1's number is free again
    touch.frame();
    EXPECT_EQ((std::vector<std::string>{"down #0 w2 1,1"}), seen());
}

TEST_F(WaylandTouchFrames, AFloodIsBoundedWithAndWithoutFrames) {
    add(1, 0, 0, 0, true);
    // Fifty more contacts than there are numbers: the surplus ones get no number and no event.
    for (int32_t id = 0; id < int32_t(qw::ContactNumbers::MAX_CONTACTS) + 50; ++id)
        touch.down(1, id, 0, 0);
    EXPECT_EQ(qw::ContactNumbers::MAX_CONTACTS, touch.liveContacts());
    // No frame ever came, yet only a bounded number waited at any time.
    EXPECT_GT(events.size(), qw::ContactNumbers::MAX_CONTACTS - TouchFrames::MAX_PENDING);
    // Fewer than MAX_PENDING events were still waiting. The frame delivers them, making one down
    // per accepted contact, with none lost or sent twice.
    touch.frame();
    EXPECT_EQ(qw::ContactNumbers::MAX_CONTACTS, events.size());
}

}  // namespace
