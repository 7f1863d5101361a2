// fingertrail: squares under the dragged mouse and under touch contacts fed
// through a virtual device stream, read back from the window's pixels.
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>

namespace qw::test {
namespace {

const Rgb BLUE{0, 0, 255}, GREEN{0, 255, 0}, RED{255, 0, 0}, WHITE{255, 255, 255}, GREY{128, 128, 128};
const char* OUT_OF_SLOTS_64 = "cursor_id (64) >= NUM_CURSORS (64), out of slots\n";

class Fingertrail : public BackendTest {
 protected:
  void SetUp() override { start({"-vdev", dev_.path()}); }

  void start(std::vector<std::string> args, Rect headlessPlace = unplaced(640, 480)) {
    program_ = &run("fingertrail", {.args = std::move(args)});
    auto w = desk.waitForWindow("Multi-touch test", headlessPlace);
    ASSERT_TRUE(w.has_value()) << program_->stderrText();
    window_ = *w;
    ASSERT_EQ(window_->geometry().width, 640);
    // The idle callback redraws all the time: a black picture is the first frame.
    ASSERT_TRUE(waitUntil([&] { return window_->grab().dominant() == Rgb{}; }));
  }

  // The square in `colour`, if one is shown.
  std::optional<Rect> square(Rgb colour) const {
    return window_->grab().boundingBox([&](Rgb c) { return near(c, colour, 8); });
  }
  // Waits until a 30 x 30 square of `colour` is centred on (cx, cy).
  bool waitForSquareAt(Rgb colour, int cx, int cy) const {
    bool ok = waitUntil([&] {
      auto box = square(colour);
      return box && std::abs(box->width - 30) <= 1 && std::abs(box->height - 30) <= 1 &&
             std::abs(box->x + box->width / 2 - cx) <= 1 && std::abs(box->y + box->height / 2 - cy) <= 1;
    });
    auto box = square(colour);
    EXPECT_TRUE(ok) << "wanted a " << colour << " square at " << cx << "," << cy << ", got "
                    << (box ? ::testing::PrintToString(*box) : std::string("none"));
    return ok;
  }
  bool waitForNoSquare(Rgb colour) const {
    bool ok = waitUntil([&] { return !square(colour); });
    EXPECT_TRUE(ok) << "a " << colour << " square is still shown";
    return ok;
  }
  // A touch line at a position in the window.
  void touch(int id, const char* action, int wx, int wy) {
    Rect g = window_->geometry();
    dev_.send("touch " + std::to_string(id) + " " + action + " " + std::to_string(g.x + wx) + " " +
              std::to_string(g.y + wy) + "\n");
  }

  VdevFifo dev_;
  Program* program_ = nullptr;
  std::optional<ScreenWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(, Fingertrail, allBackends(), backendCaseName);

// Touch lines of the -vdev stream, which the Wayland backend does not read.
class FingertrailTouch : public Fingertrail {};
INSTANTIATE_TEST_SUITE_P(, FingertrailTouch, bothBackends(), backendCaseName);

// The same lines from a regular file, there whole before the window is (a
// stream the harness cannot add its screenshot requests to).
class FingertrailFromFile : public Fingertrail {
 protected:
  // Root positions well inside the window placed at 100,100.
  static constexpr Point FIRST{300, 250}, SECOND{500, 350}, MOVED{520, 400};

  void SetUp() override {
    char pattern[] = "/tmp/fingertrail_vdev.XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    file_ = pattern;
    auto at = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    std::string lines = "touch 0 down " + at(FIRST) + "touch 1 down " + at(SECOND) + "touch 1 move " +
                        at(MOVED) + "touch 2 down " + at(FIRST) + "touch 2 up " + at(FIRST);
    ASSERT_EQ(write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
    close(fd);
    start({"-geometry", "640x480+100+100", "-vdev", file_}, Rect{100, 100, 640, 480});
  }
  void TearDown() override { unlink(file_.c_str()); }

  std::string file_;
};

INSTANTIATE_TEST_SUITE_P(, FingertrailFromFile, x11Only(), backendCaseName);

TEST_P(FingertrailFromFile, ContactsOfAFileArriveOnceTheWindowShows) {
  Rect g = window_->geometry();
  waitForSquareAt(BLUE, FIRST.x - g.x, FIRST.y - g.y);
  waitForSquareAt(GREEN, MOVED.x - g.x, MOVED.y - g.y);
  EXPECT_FALSE(square(RED)) << "contact 2 is up";
  EXPECT_EQ(program_->stdoutText(), "multi-touch 0 click\nmulti-touch 1 click\nmulti-touch 2 click\nmulti-touch 2 click\n");
  EXPECT_EQ(program_->stderrText(), "");
}

TEST_P(Fingertrail, TheSquareFollowsALeftDragAndHidesOnReleaseWhileOtherButtonsDoNothing) {
  Program& p = *program_;
  window_->press(1, 100, 120);
  EXPECT_TRUE(p.waitForStdout("normal click\n"));
  waitForSquareAt(BLUE, 100, 120);
  for (Point to : {Point{200, 150}, Point{420, 300}}) {
    window_->movePointer(to.x, to.y);
    waitForSquareAt(BLUE, to.x, to.y);
  }
  window_->release(1);
  EXPECT_TRUE(p.waitForStdout([](const std::string& out) { return out == "normal click\nnormal click\n"; }))
      << p.stdoutText();
  waitForNoSquare(BLUE);

  for (int button : {2, 3}) {
    window_->press(button, 300, 200);
    window_->movePointer(320, 220);
    window_->release(button);
  }
  window_->click(1, 50, 50);  // a marker: what the other buttons did came before it
  EXPECT_TRUE(p.waitForStdout([](const std::string& out) { return out.size() >= 4 * 13; })) << p.stdoutText();
  EXPECT_EQ(p.stdoutText(), "normal click\nnormal click\nnormal click\nnormal click\n");
  waitForNoSquare(BLUE);
  EXPECT_EQ(p.stderrText(), "");
}

TEST_P(FingertrailTouch, FiveContactsShowInTheirSlotColoursMoveAndLift) {
  Program& p = *program_;
  struct Contact {
    int id;
    Point at;
    Rgb colour;
  } contacts[] = {
      {0, {80, 80}, BLUE}, {1, {200, 80}, GREEN}, {2, {320, 80}, RED}, {3, {440, 80}, WHITE}, {4, {560, 80}, GREY},
  };
  std::string expected;
  for (const Contact& c : contacts) {
    touch(c.id, "down", c.at.x, c.at.y);
    expected += "multi-touch " + std::to_string(c.id) + " click\n";
  }
  for (const Contact& c : contacts) waitForSquareAt(c.colour, c.at.x, c.at.y);
  EXPECT_TRUE(p.waitForStdout([&](const std::string& out) { return out == expected; })) << p.stdoutText();

  touch(2, "move", 320, 300);  // a move prints nothing
  waitForSquareAt(RED, 320, 300);
  touch(1, "up", 200, 80);
  waitForNoSquare(GREEN);
  expected += "multi-touch 1 click\n";
  EXPECT_TRUE(p.waitForStdout([&](const std::string& out) { return out == expected; })) << p.stdoutText();
  // The others stay where they were.
  waitForSquareAt(BLUE, 80, 80);
  waitForSquareAt(RED, 320, 300);
  waitForSquareAt(GREY, 560, 80);
  EXPECT_EQ(p.stderrText(), "");
}

TEST_P(FingertrailTouch, TouchZeroAndTheMouseShareSlotZeroBothWays) {
  touch(0, "down", 150, 150);
  waitForSquareAt(BLUE, 150, 150);
  // A mouse press takes the slot over; its release hides the touch's square.
  window_->press(1, 400, 300);
  waitForSquareAt(BLUE, 400, 300);
  window_->release(1);
  waitForNoSquare(BLUE);

  // The other way: touch 0 is still down; its release hides the mouse's square.
  window_->press(1, 300, 200);
  waitForSquareAt(BLUE, 300, 200);
  touch(0, "up", 150, 150);
  waitForNoSquare(BLUE);
  window_->release(1);
  EXPECT_TRUE(program_->waitForStdout([](const std::string& out) {
    return out == "multi-touch 0 click\nnormal click\nnormal click\nnormal click\nmulti-touch 0 click\nnormal click\n";
  })) << program_->stdoutText();
}

TEST_P(FingertrailTouch, IdentifierSixtyFourIsOutOfSlotsAndDrawsNothing) {
  Program& p = *program_;
  touch(64, "down", 100, 100);
  touch(64, "move", 200, 200);
  touch(64, "up", 200, 200);
  std::string three = std::string(OUT_OF_SLOTS_64) + OUT_OF_SLOTS_64 + OUT_OF_SLOTS_64;
  EXPECT_TRUE(p.waitForStderr([&](const std::string& err) { return err == three; })) << p.stderrText();
  // Contact 63, the last slot, still works: grey, and a marker that the
  // picture has caught up with the lines before it.
  touch(63, "down", 500, 400);
  waitForSquareAt(GREY, 500, 400);
  Image img = window_->grab();
  EXPECT_EQ(img.countIf([](Rgb c) { return c != Rgb{}; }), img.count(GREY, 8)) << "only the grey square is drawn";
  EXPECT_EQ(p.stdoutText(), "multi-touch 63 click\n");
}

// Resized by another client: X's own.
class FingertrailOnX11 : public Fingertrail {};
INSTANTIATE_TEST_SUITE_P(, FingertrailOnX11, x11Only(), backendCaseName);

TEST_P(FingertrailOnX11, AfterAResizeSquaresAreStillUnderThePointerAndTheTouch) {
  XServer& x = desk.x11();
  XResizeWindow(x.display(), window_->x11()->id(), 900, 700);
  XSync(x.display(), False);
  ASSERT_TRUE(waitUntil([&] {
    Rect g = window_->geometry();
    return g.width == 900 && g.height == 700;
  }));
  ASSERT_TRUE(waitUntil([&] { return window_->grab().count(Rgb{}) == 900 * 700; }));  // redrawn at the new size
  window_->press(1, 850, 650);
  waitForSquareAt(BLUE, 850, 650);
  touch(1, "down", 30, 680);
  waitForSquareAt(GREEN, 30, 680);
  window_->release(1);
  waitForNoSquare(BLUE);
}

}  // namespace
}  // namespace qw::test
