// End-to-end tests of the random-iteration viewer ifsdust. Its cloud keeps
// growing in a single-buffered window and is cleared on every change of view.
//
// The fixture bigbox.dat is a filled rectangle, x -0.6..1.4 and y -0.5..0.5:
// in the unzoomed 500x250 view (50 pixels per eye-space unit, a point (x, y)
// drawn at eye (2.5 x - 1, 2.5 y)) it covers pixels x 125..374, y 63..187,
// some 31000 pixels, so the cloud is far from full within a test. A view
// change is seen in the cloud's bounding box: a cloud that was not cleared
// would still hold the box of the old view.
#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "harness.h"

using namespace qw::test;

namespace {

bool isInk(Rgb c)
{
    return c.r < 128 && c.g < 128 && c.b < 128;
}

// Enough points for every edge row and column of the box to have been hit.
const int FULL_ENOUGH = 4000;
// The pixels of the unzoomed box (START_BOX below).
const int START_BOX_AREA = 250 * 125;

class IfsDustTest : public BackendTest {
protected:
    void SetUp() override
    {
        program_ = &run("ifsdust", {.args = {sourceDirectory() + "/tests/e2e/fixtures/ifs/bigbox.dat"}});
        std::optional<ScreenWindow> found = desk.waitForWindow("Big Box", Rect{140, 140, 500, 250});
        ASSERT_TRUE(found);
        win_ = *found;
        ASSERT_EQ(win_->geometry().width, 500);
        ASSERT_EQ(win_->geometry().height, 250);
        ASSERT_TRUE(win_->activate());
    }

    // Waits until the cloud holds enough points and its box is want (within
    // tol pixels on each edge); false, with the box seen last, on timeout.
    bool waitForCloud(Rect want, int tol = 2)
    {
        // A pointer drawn in the picture would count as ink.
        if (desk.differences().pointerInPictures)
            win_->movePointer(-30, -30);
        return waitUntil([&] {
            Image img = win_->grab();
            last_box_ = img.boundingBox(isInk);
            last_ink_ = img.countIf(isInk);
            if (!last_box_ || last_ink_ < FULL_ENOUGH)
                return false;
            const Rect &b = *last_box_;
            return std::abs(b.x - want.x) <= tol && std::abs(b.y - want.y) <= tol &&
                   std::abs(b.x + b.width - want.x - want.width) <= tol &&
                   std::abs(b.y + b.height - want.y - want.height) <= tol;
        });
    }

    // After something that must not clear: the cloud grows by `more` points,
    // or by half of what the unzoomed box still has room for once it is
    // nearly full, and no grab in between shows fewer points than before.
    void expectKeepsAccumulating(const char *what, int more = 3000)
    {
        const int before = win_->grab().countIf(isInk);
        const int want = std::max(1, std::min(more, (START_BOX_AREA - before) / 2));
        int lowest = before;
        bool grew = waitUntil([&] {
            int n = win_->grab().countIf(isInk);
            lowest = std::min(lowest, n);
            return n >= before + want;
        });
        EXPECT_TRUE(grew) << what << ": the cloud stopped growing";
        EXPECT_GE(lowest, before) << what << ": the window was cleared";
    }

    std::string describeBox() const
    {
        if (!last_box_)
            return "no points";
        std::ostringstream out;
        out << *last_box_ << " holding " << last_ink_ << " points";
        return out.str();
    }

    // Box of a zoom by k about the window centre (250, 125).
    static Rect zoomed(Rect b, double k)
    {
        double x0 = 250 + (b.x - 250) * k, x1 = 250 + (b.x + b.width - 250) * k;
        double y0 = 125 + (b.y - 125) * k, y1 = 125 + (b.y + b.height - 125) * k;
        return Rect{(int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1 - x0), (int)std::lround(y1 - y0)};
    }

    Program *program_ = nullptr;
    std::optional<ScreenWindow> win_;
    std::optional<Rect> last_box_;
    int last_ink_ = 0;
};

const Rect START_BOX{125, 63, 250, 125};

TEST_P(IfsDustTest, AccumulatesUntilTheViewChanges)
{
    ASSERT_TRUE(waitForCloud(START_BOX)) << describeBox();

    // Keys without a binding, ordinary or special, redraw without a clear.
    desk.typeKey("x");
    desk.typeKey("Home");
    expectKeepsAccumulating("x and Home");

    struct Step {
        const char *key;
        Rect box;
    };
    const Rect left_box{START_BOX.x - 5, START_BOX.y, START_BOX.width, START_BOX.height};
    const Step steps[] = {
        {"Left", left_box},                                 // one pan step, 5 pixels
        {"Up", {left_box.x, left_box.y - 5, left_box.width, left_box.height}},
        {"R", START_BOX},                                   // reset
        {"Page_Up", zoomed(START_BOX, 1.25)},               // zoom about the centre
        {"Page_Down", START_BOX},
        {"Right", {START_BOX.x + 5, START_BOX.y, START_BOX.width, START_BOX.height}},
    };
    for (const Step &s : steps) {
        desk.typeKey(s.key);
        EXPECT_TRUE(waitForCloud(s.box)) << s.key << ": want " << s.box << ", saw " << describeBox();
    }

    desk.typeKey("Escape");
    EXPECT_EQ(program_->waitForExit(), exitedWith(0));
    EXPECT_EQ(program_->stdoutText(), "Back from the 'Quillwin' main loop\n");
    EXPECT_EQ(program_->stderrText(), "");
}

TEST_P(IfsDustTest, MouseDragPansAndWheelZooms)
{
    ASSERT_TRUE(waitForCloud(START_BOX)) << describeBox();

    // A press and release without movement changes nothing.
    win_->click(1, 250, 125);
    expectKeepsAccumulating("a click");

    // The shorter side (250 pixels) spans 5 units, so the picture follows the
    // pointer: a 50-pixel drag right moves it 50 pixels right, with any button.
    win_->drag(1, Point{200, 125}, Point{250, 125});
    const Rect dragged{START_BOX.x + 50, START_BOX.y, START_BOX.width, START_BOX.height};
    EXPECT_TRUE(waitForCloud(dragged)) << "left drag: saw " << describeBox();
    win_->drag(3, Point{300, 150}, Point{300, 120});
    const Rect dragged_up{dragged.x, dragged.y - 30, dragged.width, dragged.height};
    EXPECT_TRUE(waitForCloud(dragged_up)) << "right drag: saw " << describeBox();

    // The wheel zooms about the window centre, not about the pointer.
    win_->scroll(1, 400, 200);
    EXPECT_TRUE(waitForCloud(zoomed(dragged_up, 1.25), 3)) << "wheel up: saw " << describeBox();
    win_->scroll(-1, 100, 50);
    EXPECT_TRUE(waitForCloud(dragged_up)) << "wheel down: saw " << describeBox();

    // Zoomed in, a drag still moves the picture with the pointer.
    win_->scroll(1, 250, 125);
    ASSERT_TRUE(waitForCloud(zoomed(dragged_up, 1.25), 3)) << describeBox();
    win_->drag(1, Point{300, 125}, Point{260, 125});
    Rect want = zoomed(dragged_up, 1.25);
    want.x -= 40;
    EXPECT_TRUE(waitForCloud(want, 3)) << "drag when zoomed: want " << want << ", saw " << describeBox();
}

INSTANTIATE_TEST_SUITE_P(, IfsDustTest, allBackends(), backendCaseName);

}  // namespace
