// End-to-end delivery of touch, tablet, dial and button-box lines from a
// virtual device stream, through the touchprobe test program.
#include <string>

#include "harness.h"
#include "xerrors.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/extensions/XInput2.h>

namespace qw::test {
namespace {

class TouchDevices : public DesktopTest {
 protected:
  // Starts touchprobe with the stream and waits for both windows to be up
  // and the subwindows shown (the probe prints after creating them all).
  Program& start() {
    Program& p = run("touchprobe", {"-vdev", dev_.path()});
    first_ = x.waitForWindow("touchprobe 1");
    second_ = x.waitForWindow("touchprobe 2");
    EXPECT_TRUE(first_ && second_) << p.stderrText();
    EXPECT_TRUE(p.waitForStdout("ready ")) << p.stdoutText();
    // The subwindows are mapped once the window shows their grey.
    EXPECT_TRUE(waitUntil([&] { return first_->grab().dominant() == Rgb{51, 51, 51}; }));
    return p;
  }
  // Sends one line and waits for the line it should print.
  void expectLine(Program& p, const std::string& line, const std::string& printed) {
    size_t mark = p.stdoutSize();
    dev_.send(line + "\n");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, printed + "\n")) << line << "\n" << p.stdoutSince(mark);
  }
  std::string at(const XWindow& w, const char* action, int id, int wx, int wy) {
    Rect g = w.geometry();
    return "touch " + std::to_string(id) + " " + action + " " + std::to_string(g.x + wx) + " " +
           std::to_string(g.y + wy);
  }

  VdevFifo dev_;
  std::optional<XWindow> first_, second_;
};

TEST_F(TouchDevices, TabletDialAndButtonBoxLinesReachTheirCallbacksInTheFocusWindow) {
  Program& p = start();
  EXPECT_NE(p.stdoutText().find("ready tablet 1 0 dials 1 0 buttons 0\n"), std::string::npos) << p.stdoutText();
  for (XWindow* focus : {&*second_, &*first_}) {
    ASSERT_TRUE(focus->activate());
    std::string id = focus == &*first_ ? "1" : "2";
    SCOPED_TRACE("focus in window " + id);
    // The device stream and the X connection are read independently: a key
    // typed after the focus change, once seen, shows the program has taken
    // in the change before the device lines are written.
    Rect g = focus->geometry();
    x.movePointer(g.x + 10, g.y + 10);
    size_t keyMark = p.stdoutSize();
    x.typeKey("x");
    ASSERT_TRUE(p.waitForStdoutAfter(keyMark, "key " + id + " 120\n")) << p.stdoutSince(keyMark);
    expectLine(p, "tablet motion 500 -20", "tablet motion " + id + " 500 -20");
    expectLine(p, "tablet button 2 down 7 8", "tablet button " + id + " 2 0 7 8");
    expectLine(p, "tablet button 2 up 9 10", "tablet button " + id + " 2 1 9 10");
    expectLine(p, "dial 3 -90", "dial " + id + " 3 -90");
    expectLine(p, "buttonbox 4 down", "buttonbox " + id + " 4 0");
    expectLine(p, "buttonbox 4 up", "buttonbox " + id + " 4 1");
  }
  // Number 0 is not a dial: the line is reported, quoted, and nothing else happens.
  size_t mark = p.stdoutSize();
  dev_.send("dial 0 5\n");
  EXPECT_TRUE(p.waitForStderr("dial number must be 1 or more, got 0, skipped: \"dial 0 5\"")) << p.stderrText();
  expectLine(p, "dial 1 5", "dial 1 1 5");
  EXPECT_EQ(p.stdoutSince(mark), "dial 1 1 5\n");
}

TEST_F(TouchDevices, TouchesGoToTheDeepestWindowThatTakesThemAndStayThere) {
  Program& p = start();
  // In the subwindow with touch callbacks (window 3, at 150,0 in window 1).
  expectLine(p, at(*first_, "down", 0, 200, 50), "multi button 3 0 50 50 0 0");
  // Moved over the second window: still window 3, in its coordinates.
  Rect g1 = first_->geometry(), g2 = second_->geometry();
  int dx = g2.x + 10 - (g1.x + 150), dy = g2.y + 20 - g1.y;
  expectLine(p, at(*second_, "move", 0, 10, 20),
             "multi motion 3 0 " + std::to_string(dx) + " " + std::to_string(dy));
  // In the subwindow without touch callbacks: its parent takes it.
  expectLine(p, at(*first_, "down", 64, 20, 150), "multi button 1 64 20 150 0 0");
  expectLine(p, at(*first_, "move", 64, 25, 160), "multi motion 1 64 25 160");
  expectLine(p, at(*first_, "up", 64, 30, 170), "multi button 1 64 30 170 0 1");
  expectLine(p, at(*second_, "up", 0, 10, 20),
             "multi button 3 0 " + std::to_string(dx) + " " + std::to_string(dy) + " 0 1");

  // Out-of-order lines are reported with their line number and skipped.
  dev_.send(at(*second_, "move", 5, 1, 1) + "\n" + at(*second_, "down", 6, 1, 1) + "\n" +
            at(*second_, "down", 6, 2, 2) + "\n");
  EXPECT_TRUE(p.waitForStderr("line 7: touch 5 is not down, skipped")) << p.stderrText();
  EXPECT_TRUE(p.waitForStderr("line 9: touch 6 is already down, skipped")) << p.stderrText();
  // Nowhere near a window: nothing arrives, and its move and up are no fault.
  size_t mark = p.stdoutSize();
  dev_.send("touch 9 down 1200 1000\ntouch 9 move 1210 1000\ntouch 9 up 1210 1000\n");
  expectLine(p, at(*second_, "up", 6, 3, 4), "multi button 2 6 3 4 0 1");
  EXPECT_EQ(p.stdoutSince(mark), "multi button 2 6 3 4 0 1\n");
  EXPECT_EQ(p.stderrLines().size(), 2u) << p.stderrText();
}

// Only one client may select touches on a window: the harness's attempt is
// refused exactly where the program selected them.
bool programSelectsTouches(Display* dpy, const XWindow& w) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_TouchBegin);
  XISetMask(bits, XI_TouchUpdate);
  XISetMask(bits, XI_TouchEnd);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  ErrorTrap trap(dpy);
  XISelectEvents(dpy, w.id(), &mask, 1);
  bool refused = trap.caught();
  if (!refused) {
    mask.mask_len = 0;  // take our own selection back
    XISelectEvents(dpy, w.id(), &mask, 1);
    XSync(dpy, False);
  }
  return refused;
}

TEST_F(TouchDevices, WindowsWithMultiTouchCallbacksAndOnlyTheySelectTouches) {
  start();
  int major = 2, minor = 2;
  ASSERT_EQ(XIQueryVersion(x.display(), &major, &minor), Success);
  ASSERT_TRUE(major > 2 || minor >= 2) << "the server has no XInput 2.2";
  std::vector<XWindow> subs = first_->children();
  ASSERT_EQ(subs.size(), 2u);
  Rect g1 = first_->geometry();
  const XWindow& touchSub = subs[0].geometry().x - g1.x == 150 ? subs[0] : subs[1];
  const XWindow& plainSub = &touchSub == &subs[0] ? subs[1] : subs[0];
  EXPECT_TRUE(programSelectsTouches(x.display(), *first_));
  EXPECT_TRUE(programSelectsTouches(x.display(), *second_));
  EXPECT_TRUE(programSelectsTouches(x.display(), touchSub));
  EXPECT_FALSE(programSelectsTouches(x.display(), plainSub));
}

TEST_F(TouchDevices, AContactWhoseWindowWentReachesNoOtherWindow) {
  Program& p = start();
  ASSERT_TRUE(first_->activate());
  expectLine(p, at(*first_, "down", 0, 200, 50), "multi button 3 0 50 50 0 0");
  // The subwindow goes and a new one takes its place and its id.
  size_t mark = p.stdoutSize();
  dev_.send("buttonbox 9 down\n");
  ASSERT_TRUE(p.waitForStdoutAfter(mark, "replaced subwindow 3\nshown 3\n")) << p.stdoutSince(mark);
  mark = p.stdoutSize();
  dev_.send(at(*first_, "move", 0, 210, 60) + "\n" + at(*first_, "up", 0, 210, 60) + "\n");
  // A new contact does reach the new window; the old one's lines did not.
  expectLine(p, at(*first_, "down", 0, 220, 70), "multi button 3 0 70 70 0 0");
  EXPECT_EQ(p.stdoutSince(mark), "multi button 3 0 70 70 0 0\n");
  EXPECT_EQ(p.stderrText(), "");
}

}  // namespace
}  // namespace qw::test
