// XInput 2.2 touch and pointer records as the X11 backend translates them,
// from hand-made records (this machine has no touch screen).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "x11/x11_touch.h"

#include <X11/extensions/XI2.h>

namespace {

using qw::ContactNumbers;
using qw::Event;
using qw::EventType;
using qw::x11::PointerRecord;
using qw::x11::TouchRecord;
using qw::x11::translateTouch;

// "down 0 w7 (10,20)" style summaries keep the tables readable.
std::string summary(const std::optional<Event>& e) {
    if (!e) return "dropped";
    const char* kind = e->type == EventType::TouchDown ? "down" : e->type == EventType::TouchMove ? "move" : "up";
    return std::string(kind) + " " + std::to_string(e->id) + " w" + std::to_string(e->window) + " (" +
           std::to_string(e->x) + "," + std::to_string(e->y) + ")";
}

TEST(X11Touch, ServerTouchIdsBecomeSmallReusedNumbersThatStayInTheirWindow) {
    ContactNumbers numbers;
    const uint32_t A = 0x8000'0001, B = 0x8000'0002, C = 0x8000'0003;
    struct Step {
        int evtype;
        int source;
        uint32_t touch;
        double x, y;
        int window;  // the toolkit window of the event's X window (0: none of ours)
        const char* expected;
    } steps[] = {
        {XI_TouchBegin, 12, A, 10.75, 20.25, 7, "down 0 w7 (10,20)"},
        {XI_TouchBegin, 12, B, 5, 6, 8, "down 1 w8 (5,6)"},
        // The same touch id from another device is another touch.
        {XI_TouchBegin, 13, A, 1, 1, 7, "down 2 w7 (1,1)"},
        {XI_TouchUpdate, 12, A, -3.5, 400, 8, "move 0 w7 (-4,400)"},  // stays in the window it began in
        {XI_TouchBegin, 12, A, 0, 0, 7, "dropped"},                   // already down
        {XI_TouchEnd, 12, A, 11, 21, 7, "up 0 w7 (11,21)"},
        {XI_TouchUpdate, 12, A, 1, 1, 7, "dropped"},  // ended
        {XI_TouchEnd, 12, A, 1, 1, 7, "dropped"},
        {XI_TouchUpdate, 12, C, 1, 1, 7, "dropped"},  // began before we selected touches
        {XI_TouchBegin, 12, C, 2, 3, 0, "dropped"},   // not one of our windows: no number taken
        {XI_TouchBegin, 12, C, 2, 3, 9, "down 0 w9 (2,3)"},  // the freed number comes back
        {XI_TouchBegin, 12, C + 1, std::nan(""), 1e300, 9, "down 3 w9 (0,2147483647)"},
        {XI_ButtonPress, 12, C + 2, 1, 1, 9, "dropped"},  // not a touch event
    };
    for (const Step& s : steps) {
        TouchRecord r{s.evtype, s.source, s.touch, s.x, s.y};
        EXPECT_EQ(s.expected, summary(translateTouch(r, s.window, numbers)))
            << "touch " << std::hex << s.touch << " type " << std::dec << s.evtype;
    }
}

TEST(X11Touch, SixtyFourFingersAtOnceAreNumberedZeroToSixtyThree) {
    ContactNumbers numbers;
    std::vector<int> ids;
    for (uint32_t i = 0; i < 64; ++i) {
        TouchRecord begin{XI_TouchBegin, 2, 0xFFFF'FF00u - i * 31, double(i), 0};
        auto e = translateTouch(begin, 1, numbers);
        ASSERT_TRUE(e);
        ids.push_back(e->id);
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(i, ids[size_t(i)]);
    TouchRecord end{XI_TouchEnd, 2, 0xFFFF'FF00u - 10 * 31, 0, 0};
    EXPECT_EQ(10, translateTouch(end, 1, numbers)->id);
    TouchRecord again{XI_TouchBegin, 2, 77, 0, 0};
    EXPECT_EQ(10, translateTouch(again, 1, numbers)->id);
}

TEST(X11Touch, PointerEventsEmulatedFromATouchAreDroppedTheRestBecomeCoreEvents) {
    PointerRecord press;
    press.evtype = XI_ButtonPress;
    press.button = 1;
    press.buttonsDown = 1u << 3;  // button 3 already held
    press.modifiers = ShiftMask | ControlMask;
    press.window = 0x400001;
    press.root = 0x100;
    press.x = 30.9;
    press.y = 40.1;
    press.rootX = 130.9;
    press.rootY = 140.1;
    press.time = 1234;
    XEvent core;
    ASSERT_TRUE(qw::x11::pointerAsCore(press, core));
    EXPECT_EQ(ButtonPress, core.type);
    EXPECT_EQ(0x400001u, core.xbutton.window);
    EXPECT_EQ(1u, core.xbutton.button);
    EXPECT_EQ(30, core.xbutton.x);
    EXPECT_EQ(40, core.xbutton.y);
    EXPECT_EQ(130, core.xbutton.x_root);
    EXPECT_EQ(unsigned(ShiftMask | ControlMask | Button3Mask), core.xbutton.state);
    EXPECT_EQ(1234u, core.xbutton.time);

    PointerRecord motion = press;
    motion.evtype = XI_Motion;
    motion.buttonsDown = (1u << 1) | (1u << 8);  // button 8 has no core mask bit
    ASSERT_TRUE(qw::x11::pointerAsCore(motion, core));
    EXPECT_EQ(MotionNotify, core.type);
    EXPECT_EQ(unsigned(ShiftMask | ControlMask | Button1Mask), core.xmotion.state);

    for (int evtype : {XI_ButtonPress, XI_ButtonRelease, XI_Motion}) {
        PointerRecord emulated = press;
        emulated.evtype = evtype;
        emulated.flags = XIPointerEmulated;
        EXPECT_FALSE(qw::x11::pointerAsCore(emulated, core)) << evtype;
    }
    // Wheel clicks made from smooth scrolling carry the same flag and stay.
    for (unsigned button : {4u, 5u, 6u, 7u}) {
        PointerRecord scroll = press;
        scroll.button = button;
        scroll.flags = XIPointerEmulated;
        ASSERT_TRUE(qw::x11::pointerAsCore(scroll, core)) << button;
        EXPECT_EQ(button, core.xbutton.button);
    }
    PointerRecord notPointer = press;
    notPointer.evtype = XI_TouchBegin;
    EXPECT_FALSE(qw::x11::pointerAsCore(notPointer, core));
}

// Device events as the server's library hands them over, made by hand.
XIDeviceEvent deviceEvent(int evtype, int detail, double x, double y) {
    XIDeviceEvent d{};
    d.type = GenericEvent;
    d.evtype = evtype;
    d.deviceid = 2;
    d.sourceid = 11;
    d.detail = detail;
    d.root = 0x100;
    d.event = 0x400001;
    d.event_x = x;
    d.event_y = y;
    d.root_x = x + 100;
    d.root_y = y + 50;
    d.time = 99;
    return d;
}

TEST(X11Touch, DeviceEventsGiveTheirRecords) {
    ContactNumbers numbers;
    XIDeviceEvent begin = deviceEvent(XI_TouchBegin, int(0xFFFF'FFF0u), 12.5, 7.9);
    EXPECT_EQ("down 0 w4 (12,7)", summary(translateTouch(qw::x11::touchRecordOf(begin), 4, numbers)));
    XIDeviceEvent other = deviceEvent(XI_TouchBegin, 5, 1, 1);
    other.sourceid = 12;
    EXPECT_EQ("down 1 w4 (1,1)", summary(translateTouch(qw::x11::touchRecordOf(other), 4, numbers)));
    XIDeviceEvent end = deviceEvent(XI_TouchEnd, int(0xFFFF'FFF0u), 20, 30);
    EXPECT_EQ("up 0 w4 (20,30)", summary(translateTouch(qw::x11::touchRecordOf(end), 4, numbers)));

    // Buttons 1 and 3 held (bits 1 and 3 of the first mask byte), button 9 in
    // the second byte, and a mask longer than any button count.
    unsigned char held[8] = {0x0A, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    XIDeviceEvent motion = deviceEvent(XI_Motion, 0, 40.2, 41.8);
    motion.buttons.mask_len = sizeof held;
    motion.buttons.mask = held;
    motion.mods.effective = Mod1Mask;
    PointerRecord r = qw::x11::pointerRecordOf(motion);
    EXPECT_EQ(0x020Au, r.buttonsDown & 0xFFFF);
    XEvent core;
    ASSERT_TRUE(qw::x11::pointerAsCore(r, core));
    EXPECT_EQ(MotionNotify, core.type);
    EXPECT_EQ(unsigned(Mod1Mask | Button1Mask | Button3Mask), core.xmotion.state);
    EXPECT_EQ(40, core.xmotion.x);
    EXPECT_EQ(140, core.xmotion.x_root);
    EXPECT_EQ(0x400001u, core.xmotion.window);

    XIDeviceEvent fromTouch = deviceEvent(XI_ButtonPress, 1, 3, 3);
    fromTouch.flags = XIPointerEmulated;
    EXPECT_FALSE(qw::x11::pointerAsCore(qw::x11::pointerRecordOf(fromTouch), core));
}

}  // namespace
