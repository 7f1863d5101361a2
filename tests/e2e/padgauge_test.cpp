// padgauge through a -vdev joystick: the start-up report or refusal, where
// the dots and lamps land (positions computed from the window size and the
// program's drawing: y spans -1..1, x is shrunk by the aspect), and the keys.
#include "harness.h"

#include <string>
#include <vector>

using namespace qw::test;

namespace {

// Green and blue may reach only 40 here, while a lit lamp has 51 in both, so a lamp of that exact
// colour stays out of the bounding box taken for a dot.
bool isDot(Rgb c) { return c.r >= 200 && c.g <= 40 && c.b <= 40; }
bool isLitLamp(Rgb c) { return near(c, Rgb{255, 51, 51}, 15); }
bool isDarkLamp(Rgb c) { return near(c, Rgb{51, 51, 51}, 8); }
bool isWhite(Rgb c) { return near(c, Rgb{255, 255, 255}, 10); }

// From the program's units to pixels of a w x h image (rows top down).
struct View {
    int w, h;
    // x is scaled by half the height, not half the width, so a unit is equally long both ways. In
    // an 800 x 600 image px(-0.4) is 400 - 120 = 280 and py(0.3) is 210.
    double px(double x) const { return x * h / 2.0 + w / 2.0; }
    double py(double y) const { return (1 - y) * h / 2.0; }
};

struct Lamp {
    double centre;  // pixels
    int width;
    bool lit;
};

// The lamp faces crossed by the row at the lamps' height.
std::vector<Lamp> lamps(const Image& img) {
    View v{img.width(), img.height()};
    int y = int(v.py(0.7));
    std::vector<Lamp> out;
    // No step in the loop header: the body moves x on, by one pixel over background or by a whole
    // run over a lamp.
    for (int x = 0; x < img.width();) {
        Rgb c = img.at(x, y);
        if (!isLitLamp(c) && !isDarkLamp(c)) {
            ++x;
            continue;
        }
        int start = x;
        bool lit = isLitLamp(c);
        // The run keeps to the state of its first pixel, so a change between lit and dark ends one
        // lamp and starts the next.
        while (x < img.width() && (lit ? isLitLamp(img.at(x, y)) : isDarkLamp(img.at(x, y))))
            ++x;
        // x is now one past the run: a lamp over pixels 100 to 125 gives centre 113 and width 26.
        out.push_back(Lamp{(start + x) / 2.0, x - start, lit});
    }
    return out;
}

// Each test calls start() first, since it sets the window_ that the other helpers dereference. A
// later start() in the same test replaces it.
class Padgauge : public BackendTest {
protected:
    // padgauge on a FIFO that holds `declaration` before the program starts.
    Program& start(const std::string& declaration) {
        dev_.preload(declaration);
        Program& p = run("padgauge", {.args = {"-vdev", dev_.path()}});
        auto w = desk.waitForWindow("Joystick demo", unplaced(800, 600));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only return from a void
        // function and this one returns a reference.
        EXPECT_TRUE(w.has_value()) << p.stderrText();
        window_ = w;
        return p;
    }
    Image waitFor(const std::function<bool(const Image&)>& condition, const char* what) {
        Image img;
        // Polls a fresh picture each time. On a timeout the failure is recorded but the last
        // picture is still returned, so callers go on and must check whatever their condition
        // stored.
        EXPECT_TRUE(waitUntil([&] {
            img = window_->grab();
            return condition(img);
        })) << what;
        return img;
    }

    // Under headless the window goes with the program.
    void expectWindowGone() {
        if (const XWindow* w = window_->x11()) {
            EXPECT_TRUE(w->waitGone());
        }
    }

    VdevFifo dev_;
    std::optional<ScreenWindow> window_;
};

TEST_P(Padgauge, WithoutAJoystickItSaysSoAndEndsWithStatusOne) {
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "a stream declaring no joystick" : "no stream");
        std::vector<std::string> args;
        if (stream) {
            dev_.preload("spaceball motion 1 2 3\n");
            args = {"-vdev", dev_.path()};
        }
        Program& p = run("padgauge", {.args = args});
        auto status = p.waitForExit();
        // Stops here if the program has not ended, as the next line dereferences the status.
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(exitedWith(1), *status);
        EXPECT_EQ("no joystick detected\n", p.stderrText());
        EXPECT_EQ("", p.stdoutText());
    }
}

TEST_P(Padgauge, ReportsTheAxesAndButtonsOfTheJoystick) {
    Program& p = start("joystick 5 12\n");
    EXPECT_TRUE(p.waitForStdout("Joystick axes: 5\nJoystick buttons: 12\n")) << p.stdoutText();
    // The wait above needs only these lines to appear; the exact comparison also rules out
    // anything printed around them.
    EXPECT_EQ("Joystick axes: 5\nJoystick buttons: 12\n", p.stdoutText());
}

TEST_P(Padgauge, DotsMoveThreeTenthsForAFullDeflection) {
    Program& p = start("joystick 3 4\n");
    ASSERT_TRUE(p.waitForStdout("Joystick buttons: 4\n"));
    // One program runs through all the cases, so axis values carry over: a case sets back to 0
    // what an earlier one moved. Full deflection on X takes the dot from -0.4 to -0.4 + 0.3 =
    // -0.1.
    struct Case {
        const char* lines;
        double xyDot[2];  // dot centres, in program units
        double zDot;
    } cases[] = {
        {"", {-0.4, 0}, 0},  // no reading yet: both at their centres
        {"joystick axis 0 1000\n", {-0.1, 0}, 0},
        {"joystick axis 0 0\njoystick axis 1 1000\n", {-0.4, -0.3}, 0},  // positive Y moves down
        {"joystick axis 0 -1000\njoystick axis 1 -1000\n", {-0.7, 0.3}, 0},
        {"joystick axis 0 0\njoystick axis 1 0\njoystick axis 2 -1000\n", {-0.4, 0}, 0.3},
        {"joystick axis 2 1000\n", {-0.4, 0}, -0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        if (*c.lines) {
            ASSERT_TRUE(dev_.send(c.lines));
        }
        // Declared outside the condition so that the boxes of the last picture polled are still
        // there for the size checks below.
        std::optional<Rect> left, right;
        Image img = waitFor(
            [&](const Image& i) {
                View v{i.width(), i.height()};
                // Both dots have the same colour, so each is sought in its own half. The left one
                // never crosses the middle: at its furthest, centre -0.1 plus radius 0.1 is
                // exactly 0.
                left = i.crop(Rect{0, 0, i.width() / 2, i.height()}).boundingBox(isDot);
                right = i.crop(Rect{i.width() / 2, 0, i.width() - i.width() / 2, i.height()}).boundingBox(isDot);
                // The right box is measured from its crop, so half the width is added back before
                // comparing with px(0.4), which is 520 at 800 x 600.
                return left && right && std::abs(left->x + left->width / 2.0 - v.px(c.xyDot[0])) <= 1.5 &&
                       std::abs(left->y + left->height / 2.0 - v.py(c.xyDot[1])) <= 1.5 &&
                       std::abs(i.width() / 2 + right->x + right->width / 2.0 - v.px(0.4)) <= 1.5 &&
                       std::abs(right->y + right->height / 2.0 - v.py(c.zDot)) <= 1.5;
            },
            "the dots never reached their places");
        // A failed wait does not end the test, and without this an empty box would be
        // dereferenced.
        if (!left || !right)
            continue;
        // The dot is 0.2 units across, which is 60 pixels at a height of 600.
        double diameter = 0.2 * img.height() / 2;
        EXPECT_NEAR(diameter, left->width, 2.0);
        EXPECT_NEAR(diameter, left->height, 2.0);
        EXPECT_NEAR(diameter, right->height, 2.0);
    }
    // At X = 1000 the rim touches the face's inner edge: the frame beside it
    // stays white.
    ASSERT_TRUE(dev_.send("joystick axis 2 0\njoystick axis 0 1000\n"));
    // Filled in by the condition, so the frame check below uses the size of the same picture that
    // passed.
    View v{};
    Image img = waitFor(
        [&](const Image& i) {
            v = View{i.width(), i.height()};
            auto box = i.crop(Rect{0, 0, i.width() / 2, i.height()}).boundingBox(isDot);
            return box && std::abs(box->x + box->width - v.px(0.0)) <= 1.0;
        },
        "the dot's rim is not at the face's edge");
    // Half of 0.0075 to the right of the edge: at 800 x 600 that is 401.125, so column 401, just
    // past the rim at 400.
    int frameX = int(v.px(0.0075 / 2));
    EXPECT_TRUE(isWhite(img.at(frameX, int(v.py(0)))));
}

TEST_P(Padgauge, TextShowsTheRawValues) {
    Program& p = start("joystick 3 4\n");
    ASSERT_TRUE(p.waitForStdout("Joystick buttons: 4\n"));
    ASSERT_TRUE(dev_.send("joystick axis 0 -1000\njoystick axis 1 250\n"));
    auto isGreen = [](Rgb c) { return c.g >= 200 && c.r <= 60 && c.b <= 60; };
    // Each line starts at x = -0.6 of the window's width (the raster position
    // is not shrunk by the aspect), 0.08 of the half height below the last.
    struct Line {
        const char* text;  // as drawn, in 9-pixel cells
        double baseline;
    } lines[] = {{"X: -1000", -8.0 / 15}, {"Y: 250", -8.0 / 15 - 0.08}, {"Z: 0", -8.0 / 15 - 0.16}};
    std::vector<std::optional<Rect>> boxes(3);
    waitFor(
        [&](const Image& img) {
            View v{img.width(), img.height()};
            for (size_t i = 0; i < 3; ++i) {
                int base = int(v.py(lines[i].baseline));
                // 13 rows above the baseline and 4 from it down. At a height of 600 the baselines
                // are 24 pixels apart, so the 17-row bands do not overlap.
                Rect band{0, base - 13, img.width(), 17};
                boxes[i] = img.crop(band).boundingBox(isGreen);
            }
            // More than 63 pixels can only be the full eight cells of "X: -1000"; the four of "X:
            // 0" take at most 36.
            return boxes[0] && boxes[0]->width > 9 * 7;
        },
        "the X line never showed -1000");
    View v{window_->geometry().width, window_->geometry().height};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i].text);
        ASSERT_TRUE(boxes[i].has_value());
        int cells = int(std::string(lines[i].text).size());
        // x = -0.6 on a -1..1 span is (1 - 0.6) / 2 = 0.2 of the width, 160 pixels at 800.
        EXPECT_NEAR(0.2 * v.w, boxes[i]->x, 2.0);
        // Glyphs need not fill their cells, so the width only has to fall within the last cell:
        // "Z: 0" must be over 27 and at most 36 pixels wide.
        EXPECT_GT(boxes[i]->width, 9 * (cells - 1));
        EXPECT_LE(boxes[i]->width, 9 * cells);
    }
}

TEST_P(Padgauge, LampsFollowTheButtonCount) {
    struct Case {
        int count;
        const char* press;  // held while checked
        int lampsShown;
        int lit;            // -1: none
    } cases[] = {
        {4, "joystick button 2 down\n", 4, 2},
        {4, "joystick button 2 up\njoystick button 5 down\n", 4, -1},  // beyond the count: no lamp
        {20, "", 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.press);
        Program& p = start("joystick 3 " + std::to_string(c.count) + "\n");
        ASSERT_TRUE(p.waitForStdout("Joystick buttons: " + std::to_string(c.count)));
        if (*c.press) {
            ASSERT_TRUE(dev_.send(c.press));
        }
        // The first limit holds up to 16 lamps; from 17 on they shrink to fit the width. At a
        // height of 600, 4 lamps are about 26.7 pixels wide and 20 about 21.4.
        double size = std::min(2.0 / 22.5, 2.0 / (c.lampsShown * 1.4));
        std::vector<Lamp> seen;
        waitFor(
            [&](const Image& img) {
                seen = lamps(img);
                // Checked before the states, so that the indexing below stays within the vector.
                if (int(seen.size()) != c.lampsShown)
                    return false;
                // With lit at -1 no index matches, so every lamp must be dark.
                for (int i = 0; i < c.lampsShown; ++i)
                    if (seen[size_t(i)].lit != (i == c.lit))
                        return false;
                return true;
            },
            "the lamps never showed as expected");
        if (int(seen.size()) != c.lampsShown)
            continue;
        View v{window_->geometry().width, window_->geometry().height};
        for (int i = 0; i < c.lampsShown; ++i) {
            // The row is centred on 0 with a pitch of 1.4 sizes. For 4 lamps the first centre is
            // about -0.187, pixel 344 at 800 x 600, and the next ones follow 37.3 pixels apart.
            double centre = -size * 1.4 * (c.lampsShown - 1) * 0.5 + i * size * 1.4;
            EXPECT_NEAR(v.px(centre), seen[size_t(i)].centre, 1.5) << "lamp " << i;
            EXPECT_NEAR(size * v.h / 2, seen[size_t(i)].width, 1.5) << "lamp " << i;
        }
        // The next round looks for a window with the same title, so this program and its window
        // must be gone first.
        p.stop();
        expectWindowGone();
    }
}

TEST_P(Padgauge, WithoutAButtonCountLampsGrowFromTheButtonsSeen) {
    Program& p = start("joystick 3 0\n");
    ASSERT_TRUE(p.waitForStdout("Joystick buttons: 0\n"));
    // A dot proves that a frame has been drawn; before that, finding no lamps would mean nothing.
    ASSERT_TRUE(waitUntil([&] { return window_->grab().countIf(isDot) > 0; }));
    EXPECT_EQ(0u, lamps(window_->grab()).size());

    // Buttons count from 0, so number 5 calls for six lamps, the last of them lit.
    ASSERT_TRUE(dev_.send("joystick button 5 down\n"));
    std::vector<Lamp> seen;
    waitFor(
        [&](const Image& img) {
            seen = lamps(img);
            return seen.size() == 6 && seen[5].lit;
        },
        "six lamps with the last lit");
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number if the wait
    // failed with no lamps seen.
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_FALSE(seen[i].lit) << "lamp " << i;

    ASSERT_TRUE(dev_.send("joystick button 5 up\n"));
    waitFor(
        [&](const Image& img) {
            seen = lamps(img);
            return seen.size() == 6 && !seen[5].lit;
        },
        "six dark lamps stay after the release");
}

TEST_P(Padgauge, LowerCaseQAndEscapeQuitUpperCaseQDoesNot) {
    Program& p = start("joystick 3 4\n");
    ASSERT_TRUE(p.waitForStdout("Joystick buttons: 4\n"));
    // The typed keys go to the focused window, so it is activated first.
    ASSERT_TRUE(window_->activate());
    desk.typeKey("Q");
    // Two rounds of the picture following the joystick after the key.
    for (const char* line : {"joystick axis 0 1000\n", "joystick axis 0 -1000\n"}) {
        // Taken before the axis is sent, so the change waited for is the one this line causes. The
        // two lines deflect X to opposite ends, so each moves the dot.
        Image before = window_->grab();
        ASSERT_TRUE(dev_.send(line));
        waitFor([&](const Image& img) { return differingPixels(before, img) > 0; }, "the picture never changed");
    }
    EXPECT_TRUE(p.running()) << "Q ended the program";

    for (const char* key : {"q", "Escape"}) {
        SCOPED_TRACE(key);
        // "q" goes to the program that has just survived "Q"; that one is then over, so Escape
        // needs a new one. The std::string makes this compare text, not pointers.
        Program& q = key == std::string("q") ? p : start("joystick 3 4\n");
        ASSERT_TRUE(window_->activate());
        desk.typeKey(key);
        auto status = q.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(exitedWith(0), *status);
        // Also keeps the Escape round from finding the window of the program that "q" ended.
        expectWindowGone();
    }
}

INSTANTIATE_TEST_SUITE_P(, Padgauge, allBackends(), backendCaseName);

}  // namespace
