// palettelit: the colour map's two ramps seen in the window's pixels, the
// drag limits, and its keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "harness.h"

namespace qw::test {
namespace {

constexpr const char* kTitle = "Quillwin indexed color demo";

enum class Ramp { Black, Red, Blue, Other };

// Entries 0..95 run black to red, 96..127 red to white; 128..255 the same in blue.
Ramp rampOf(Rgb c) {
    if (c.r == 0 && c.g == 0 && c.b == 0)
        return Ramp::Black;
    if (c.g == c.b && (c.g == 0 || c.r == 255))
        return Ramp::Red;
    if (c.r == c.g && (c.r == 0 || c.b == 255))
        return Ramp::Blue;
    return Ramp::Other;
}

bool whiteish(Rgb c) { return c.r >= 230 && c.g >= 230 && c.b >= 230; }

class Palettelit : public BackendTest {
protected:
    Program& start(const char* name = "palettelit") {
        Program& p = run(name);
        auto w = desk.waitForWindow(kTitle, unplaced(640, 480));
        EXPECT_TRUE(w.has_value()) << "no palettelit window";
        if (w) {
            window_ = *w;
            // Focused first, so the window manager takes no part in the clicks.
            EXPECT_TRUE(window_->activate());
        }
        shown_ = waitForChange(Image{});
        return p;
    }
    // The picture once it differs from `before` and holds still; the first
    // one has some red (not a compositor's grey from before the first frame).
    Image waitForChange(const Image& before) {
        Image last, now;
        bool ok = waitUntil([&] {
            now = window_->grab();
            bool settled = !now.empty() && differingPixels(now, last) == 0 &&
                           (before.empty() ? now.countIf([](Rgb c) { return rampOf(c) == Ramp::Red; }) > 0
                                           : differingPixels(now, before) > 0);
            last = now;
            return settled;
        });
        EXPECT_TRUE(ok) << "the picture never changed";
        return now;
    }
    bool waitForPicture(const Image& expected) {
        return waitUntil([&] { return differingPixels(window_->grab(), expected) == 0; });
    }
    // One motion step: the picture goes straight from before to after, so
    // any change seen is the whole move. Where pictures show the pointer,
    // it then waits outside the window.
    void dragBy(int button, int dx, int dy) {
        Point from{320, 240 - dy / 2};
        window_->drag(button, from, Point{from.x + dx, from.y + dy}, 1);
        if (desk.differences().pointerInPictures)
            window_->movePointer(-30, -30);
    }
    std::optional<ScreenWindow> window_;
    Image shown_;
};

TEST_P(Palettelit, RedSphereAndBlueTorusInTheirRampsOnBlack) {
    Program& p = start();
    EXPECT_EQ(p.stdoutLines().front(), "Colormap size: 256");
    EXPECT_EQ(p.stderrText(), "");  // no icon carried: nothing said about one
    const Image& img = shown_;
    const int w = img.width(), h = img.height();
    const Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    EXPECT_EQ(img.countIf([](Rgb c) { return rampOf(c) == Ramp::Other; }), 0) << "colours outside both ramps";
    EXPECT_GT(img.countIf([](Rgb c) { return rampOf(c) == Ramp::Red && c.r > 40; }, left), 5000);
    EXPECT_EQ(img.countIf([](Rgb c) { return rampOf(c) == Ramp::Blue && c.b > 0; }, left), 0);
    EXPECT_GT(img.countIf([](Rgb c) { return rampOf(c) == Ramp::Blue && c.b > 40; }, right), 3000);
    EXPECT_EQ(img.countIf([](Rgb c) { return rampOf(c) == Ramp::Red && c.r > 0; }, right), 0);
    EXPECT_GT(img.countIf(whiteish, left), 10) << "no highlight on the sphere";
    // Shading runs through the ramp: many levels of red, not one flat colour.
    int levels = 0;
    for (int r = 0; r < 256; r += 8)
        if (img.countIf([r](Rgb c) { return rampOf(c) == Ramp::Red && c.g == 0 && c.r >= r && c.r < r + 8; },
                        left) > 0)
            ++levels;
    EXPECT_GE(levels, 16);
    EXPECT_EQ(img.at(0, 0), (Rgb{0, 0, 0}));
}

// Each drag shows a change before the next starts; the last one lands on
// an earlier picture only if the limit held.
TEST_P(Palettelit, PitchStopsAtNinetyDegrees) {
    start();
    dragBy(1, 0, 120);  // pitch 60
    Image at60 = waitForChange(shown_);
    dragBy(1, 0, 80);   // 100, held at 90
    waitForChange(at60);
    dragBy(1, 0, -60);  // back to 60 (70 without the limit)
    EXPECT_TRUE(waitForPicture(at60)) << "the pitch went past 90 degrees";
}

TEST_P(Palettelit, DistanceStopsAtZero) {
    start();
    dragBy(3, 0, -30);  // distance 3
    Image at3 = waitForChange(shown_);
    dragBy(3, 0, -50);  // -2, held at 0
    waitForChange(at3);
    dragBy(3, 0, 30);   // 3 again (1 without the limit)
    EXPECT_TRUE(waitForPicture(at3)) << "the distance went below 0";
}

TEST_P(Palettelit, OnlyEscapeEnds) {
    Program& p = start();
    desk.typeKey("q");
    desk.typeKey("a");
    dragBy(1, 40, 0);  // yaw: still running, keys handled in order before it
    waitForChange(shown_);
    EXPECT_TRUE(p.running());
    desk.typeKey("Escape");
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
}

TEST_P(Palettelit, LinkOrderDoesNotMatter) {
    Program& first = start();
    Image picture = shown_;
    first.stop();
    if (const XWindow* w = window_->x11()) {
        ASSERT_TRUE(w->waitGone(kDefaultTimeout));
    }
    start("palettelit_glfirst");
    EXPECT_EQ(differingPixels(shown_, picture), 0);
}

INSTANTIATE_TEST_SUITE_P(, Palettelit, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
