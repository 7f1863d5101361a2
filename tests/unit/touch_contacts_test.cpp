/*
 * Checks how touches get small contact numbers, which window a touch goes to, and which order of
 * down, move and up a virtual device stream may send. The numbering tests work on a ContactNumbers
 * object alone. The window tests put bare records into the global toolkit state, which the fixture
 * clears afterwards, and ask the hit test for screen points. The stream test parses text lines and
 * feeds them to its own contact table, with no windows at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/touch_contacts.h"
#include "core/touch_dispatch.h"
#include "devices/vdev_parser.h"
#include "devices/vdev_touch.h"

namespace {

using qw::ContactNumbers;

TEST(ContactNumbers, GiveTheSmallestFreeNumberAndReuseItAfterTheTouchEnds) {
    ContactNumbers numbers;
    // Keys with their top 16 bits set show that the full 64 bits can be used as a key, next to the
    // small key 3.
    const uint64_t big = 0xFFFF'0000'0000'0000ull;
    EXPECT_EQ(0, numbers.begin(big + 7, 1)->number);
    EXPECT_EQ(1, numbers.begin(big + 9, 1)->number);
    EXPECT_EQ(2, numbers.begin(3, 2)->number);
    EXPECT_EQ(nullptr, numbers.begin(big + 9, 2));  // already held: keeps its number and window
    EXPECT_EQ(1, numbers.find(big + 9)->number);
    EXPECT_EQ(1, numbers.find(big + 9)->window);

    auto ended = numbers.end(big + 7);
    ASSERT_TRUE(ended);
    EXPECT_EQ(0, ended->number);
    EXPECT_EQ(nullptr, numbers.find(big + 7));
    EXPECT_FALSE(numbers.end(big + 7));  // ends once
    // 0 was just freed and is the lowest gap, so it is handed out first; 1 and 2 are still held,
    // so the next touch gets 3.
    EXPECT_EQ(0, numbers.begin(big + 11, 1)->number);
    EXPECT_EQ(3, numbers.begin(big + 12, 1)->number);
}

TEST(ContactNumbers, SixtyFourAtOnceGetZeroToSixtyThreeAndFreedGapsFillFromTheLowest) {
    ContactNumbers numbers;
    for (uint64_t key = 0; key < 64; ++key)
        EXPECT_EQ(int(key), numbers.begin(1000 + key * 977, 1)->number);
    EXPECT_EQ(64u, numbers.size());
    // Freed out of order on purpose: reuse must follow the size of the number, not the order of
    // release. Once 5, 40 and 63 are taken again, the row continues with 64.
    for (uint64_t key : {40u, 5u, 63u})
        numbers.end(1000 + key * 977);
    std::vector<int> next;
    for (uint64_t key = 100; key < 104; ++key)
        next.push_back(numbers.begin(key, 1)->number);
    EXPECT_EQ((std::vector<int>{5, 40, 63, 64}), next);
}

TEST(ContactNumbers, AWindowThatGoesFreesItsTouchesAndAFloodIsCut) {
    ContactNumbers numbers;
    numbers.begin(10, 1);
    numbers.begin(11, 2);
    numbers.begin(12, 1);
    // Drops keys 10 and 12, which held numbers 0 and 2. Key 11 belongs to window 2 and keeps
    // number 1, so the next touch gets 0.
    numbers.forgetWindow(1);
    EXPECT_EQ(1u, numbers.size());
    EXPECT_EQ(1, numbers.find(11)->number);
    EXPECT_EQ(0, numbers.begin(13, 2)->number);

    ContactNumbers flood;
    for (uint64_t key = 0; key < ContactNumbers::MAX_CONTACTS; ++key)
        ASSERT_NE(nullptr, flood.begin(key, 1));
    // At the limit a new key is refused with a null result, the same answer as for a key already
    // held.
    EXPECT_EQ(nullptr, flood.begin(ContactNumbers::MAX_CONTACTS, 1));
}

// Hand-made window records: the hit test reads only what the toolkit knows.
class TouchTargets : public ::testing::Test {
protected:
    void TearDown() override {
        qw::state().windows.clear();
        qw::state().focusWindow = 0;
    }
    // Position is relative to the parent, or to the screen when parent is 0. A parent must be
    // added before its children, because its record is dereferenced to append the child's id.
    qw::Window& add(int id, int parent, int x, int y, int w, int h, bool touch) {
        auto win = std::make_unique<qw::Window>();
        win->id = id;
        win->parent = parent;
        win->x = x;
        win->y = y;
        win->width = w;
        win->height = h;
        win->mapped = true;
        if (touch)
            win->cb.multiMotion.setPlain([](int, int, int) {});
        // Taken before the move, which leaves win null; the record itself stays at the same heap
        // address.
        qw::Window& ref = *win;
        qw::state().windows[id] = std::move(win);
        if (parent)
            qw::state().windows[parent]->children.push_back(id);
        return ref;
    }
};

// Child offsets add up along the parents: window 3 lies at 100 + 0 + 50 = 150 across and 50 + 0 +
// 50 = 100 down. Right and bottom edges are exclusive, so window 1 ends at pixel 499, not 500. The
// INT32 extremes must not overflow when offsets are subtracted.
TEST_F(TouchTargets, TheDeepestWindowThatTakesTouchesElseItsNearestSuchAncestor) {
    add(1, 0, 100, 50, 400, 300, true);   // screen 100..500 x 50..350
    add(2, 1, 0, 0, 200, 300, false);     // left half, no touch callbacks
    add(3, 2, 50, 50, 100, 100, true);    // inside 2: screen 150..250 x 100..200
    add(4, 1, 150, 0, 100, 100, true);    // created later: above 2 where they overlap
    add(5, 0, 600, 50, 100, 100, false);  // another top-level, no touch callbacks
    struct Case {
        int x, y, window;
    } cases[] = {
        {160, 110, 3},  // in 3
        {110, 60, 1},   // in 2, which passes it to 1
        {260, 60, 4},   // 2 and 4 overlap; 4 is on top
        {400, 300, 1},  // in 1 only
        {499, 349, 1},  // last pixel
        {500, 349, 0},  // just outside
        {650, 100, 0},  // a window without touch callbacks and no ancestor
        {-5, -5, 0},
        {INT32_MIN, INT32_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.window, qw::touchWindowAt(c.x, c.y).window) << c.x << "," << c.y;

    // The point still lies in window 2, which has no touch callback, so the touch climbs to window
    // 1.
    qw::state().windows[3]->mapped = false;  // hidden: no longer there
    EXPECT_EQ(1, qw::touchWindowAt(160, 110).window);
}

TEST_F(TouchTargets, OverlappingTopLevelWindowsPreferTheOneWithTheFocus) {
    add(1, 0, 0, 0, 200, 200, true);
    add(2, 0, 100, 100, 200, 200, true);
    EXPECT_EQ(1, qw::touchWindowAt(150, 150).window);
    add(3, 2, 0, 0, 10, 10, false);
    // The focus counts for the whole top-level tree. Window 3 covers just 100..110 and does not
    // contain the point, so the answer is 2 and not 3.
    qw::state().focusWindow = 3;  // a subwindow of 2 holds the focus
    EXPECT_EQ(2, qw::touchWindowAt(150, 150).window);
}

// The stream's own rules, with no window anywhere: every down lands nowhere.
TEST(VdevTouchContacts, DownMoveAndUpMustComeInOrderAndAtMost256AreDown) {
    qw::vdev::TouchContacts contacts;
    // Returns the reason for a refusal, or an empty string when the line was accepted.
    auto apply = [&](const char* text) {
        qw::vdev::Line line = qw::vdev::parseLine(text);
        EXPECT_EQ(qw::vdev::Kind::Touch, line.kind) << text;
        return contacts.apply(line);
    };
    struct Step {
        const char* line;
        const char* reason;
    } steps[] = {
        {"touch 3 move 1 1", "touch 3 is not down"},
        {"touch 3 up 1 1", "touch 3 is not down"},
        {"touch 3 down 1 1", ""},
        {"touch 3 down 1 1", "touch 3 is already down"},
        {"touch 3 move 2 2", ""},
        {"touch 3 up 2 2", ""},
        {"touch 3 up 2 2", "touch 3 is not down"},
        {"touch 2147483647 down -2147483648 2147483647", ""},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.reason, apply(s.line)) << s.line;
    // Contact 3 has gone up again, which leaves the one with the largest int as its id. The 255
    // downs below then fill the table to exactly 256.
    EXPECT_EQ(1u, contacts.downCount());

    for (int id = 0; id < 255; ++id)
        ASSERT_EQ("", apply(("touch " + std::to_string(id) + " down 0 0").c_str()));
    EXPECT_EQ("more than 256 touch contacts down at once", apply("touch 1000 down 0 0"));
    // The refused down must leave no trace, so its up is refused too. Lifting contact 7 frees one
    // place, and the same down then succeeds.
    EXPECT_EQ("touch 1000 is not down", apply("touch 1000 up 0 0"));
    EXPECT_EQ("", apply("touch 7 up 0 0"));
    EXPECT_EQ("", apply("touch 1000 down 0 0"));
}

}  // namespace
