// turntable: the lit scene and where its light sits, the overlay rows pixel
// for pixel, the frame-rate line, drags that come back exactly (with the
// clamps on the way), full screen and back, and the keys that do nothing.
//
// The camera looks at the scene's centre from 8 units away, pitched 25
// degrees down, with a vertical field of view of 50 degrees.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bitmap_text.h"
#include "harness.h"

namespace qw::test {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kLeft = 1, kMiddle = 2, kRight = 3;  // X buttons

bool isText(Rgb c) { return near(c, Rgb{0, 230, 0}, 3); }
bool isShadow(Rgb c) { return near(c, Rgb{0, 25, 0}, 3); }
bool isGreenish(Rgb c) { return c.g > c.r + 10 && c.g > c.b + 10; }
int brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

const std::vector<std::string> kPrompt = {"Press F1 for help"};
const std::vector<std::string> kHelp = {
    "Rotate: left mouse drag", " Scale: right mouse drag up/down", "   Pan: middle mouse drag", "",
    "Toggle fullscreen: f",    "Toggle animation: space",          "Quit: escape",
};

// Pixels where the overlay differs from the rows given: each row's text at
// (5, 20 i + 20) from the top left, its shadow 2 pixels right and below.
int overlayMismatches(const Image& img, const std::vector<std::string>& rows) {
    const int h = img.height();
    PixelSet text, shadow;
    for (size_t i = 0; i < rows.size(); ++i) {
        PixelSet t = textInk9x15(rows[i], 5, h - 20 * int(i) - 20, h);
        PixelSet s = textInk9x15(rows[i], 7, h - 20 * int(i) - 22, h);
        text.insert(t.begin(), t.end());
        shadow.insert(s.begin(), s.end());
    }
    int wrong = 0;
    for (int y = 0; y < 220 && y < h; ++y)
        for (int x = 0; x < 400 && x < img.width(); ++x) {
            Rgb c = img.at(x, y);
            if (text.count({x, y}))
                wrong += !isText(c);
            else if (shadow.count({x, y}))
                wrong += !isShadow(c);
            else
                wrong += isGreenish(c);
        }
    return wrong;
}

class Turntable : public BackendTest {
protected:
    void SetUp() override {
        program_ = &run("turntable");
        auto w = desk.waitForWindow("Quillwin 3D view demo", unplaced(800, 600));
        ASSERT_TRUE(w.has_value()) << "no turntable window";
        window_ = *w;
        ASSERT_TRUE(window_->activate());
        keepPointerOut();
        ASSERT_TRUE(waitUntil([&] {
            start_ = grab();
            return overlayMismatches(start_, kPrompt) == 0 && brightness(centre(start_)) > 100;
        })) << "the scene and its prompt never showed";
    }

    Image grab() const { return window_->grab(); }
    static Rgb centre(const Image& img) { return img.at(img.width() / 2, img.height() / 2); }

    // Where pictures show the pointer, it waits outside the window for them.
    void keepPointerOut() const {
        if (desk.differences().pointerInPictures)
            window_->movePointer(-30, -30);
    }
    Image waitForPicture(const std::function<bool(const Image&)>& condition, const char* what) {
        keepPointerOut();
        Image img;
        EXPECT_TRUE(waitUntil([&] {
            img = grab();
            return condition(img);
        })) << what;
        return img;
    }
    // `slack`: pixels allowed to differ, for views whose state adds up in
    // float steps whose sizes depend on how motion events were merged.
    Image waitForStart(int slack = 0) {
        return waitForPicture([&](const Image& img) { return differingPixels(start_, img) <= slack; },
                              "the picture never came back to the start");
    }
    void waitForGeometry(int width, int height, bool fullScreen) {
        EXPECT_TRUE(waitUntil([&] {
            Rect g = window_->geometry();
            auto states = window_->x11()->netWmState();
            bool full = std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
            return g.width == width && g.height == height && full == fullScreen;
        })) << window_->geometry() << (fullScreen ? " not" : "") << " full screen";
    }

    Program* program_ = nullptr;
    std::optional<ScreenWindow> window_;
    Image start_;
};

TEST_P(Turntable, TheSceneIsLitInGreyByALightThatTurnsWithIt) {
    // Default material and light colours: every surface is grey.
    int coloured = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Rgb c = start_.at(x, y);
            bool overlay = x < 200 && y < 30;
            coloured += !overlay && (std::abs(c.r - c.g) > 2 || std::abs(c.g - c.b) > 2);
        }
    EXPECT_EQ(0, coloured);

    // The sphere's middle faces the camera: lit by the light at (-1, 2, 3)
    // from the front, only its ambient share once the scene has turned
    // round. 0.2 x 0.2 ambient plus 0.8 diffuse x N.L.
    auto litGrey = [](double nDotL) { return 255 * (0.04 + 0.8 * std::max(0.0, nDotL)); };
    const double p = 25 * M_PI / 180, l = std::sqrt(14.0);
    const double front = (2 * std::sin(p) + 3 * std::cos(p)) / l;
    EXPECT_NEAR(litGrey(front), brightness(centre(start_)), 4);
    EXPECT_EQ(0, overlayMismatches(start_, kPrompt));

    // A drag of 360 pixels to the right turns the scene by 180 degrees.
    window_->drag(kLeft, Point{200, 300}, Point{560, 300}, 36);
    // From behind, the middle faces away from the light: ambient only.
    const double behind = litGrey(2 * std::sin(p) / l - 3 * std::cos(p) / l);
    waitForPicture([&](const Image& img) { return std::abs(brightness(centre(img)) - behind) <= 3; },
                   "the far side never showed unlit");
}

TEST_P(Turntable, F1ShowsTheHelpRowsAndTakesThemAway) {
    desk.typeKey("F1");
    waitForPicture([](const Image& img) { return overlayMismatches(img, kHelp) == 0; },
                                "the help rows never showed");
    desk.typeKey("F1");
    waitForStart();
    EXPECT_EQ("", program_->stdoutText());
}

TEST_P(Turntable, DragsComeBackExactlyAndStopAtTheirLimits) {
    struct Case {
        const char* what;
        int button;
        Point from, there, back;  // drag from `from` to `there`, then on to `back`
        int steps;
        int slack;  // angles move in exact half degrees; distance and pan in tenths and hundredths
    } cases[] = {
        {"turn half round and back", kLeft, {200, 300}, {560, 300}, {200, 300}, 36, 0},
        // pitch 25 - 200 stops at -90; 115 degrees down from there is 25 again
        {"pitch stops at -90", kLeft, {400, 550}, {400, 150}, {400, 380}, 40, 0},
        {"pitch stops at +90", kLeft, {400, 50}, {400, 450}, {400, 320}, 40, 0},
        // distance 8 - 40 stops at 0; 8 back down from there
        {"distance stops at 0", kRight, {400, 550}, {400, 150}, {400, 230}, 40, 100},
        {"pan and back", kMiddle, {300, 300}, {400, 300}, {300, 300}, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->drag(c.button, c.from, c.there, c.steps);
        waitForPicture([&](const Image& img) { return differingPixels(start_, img) > 1000; }, "the view never changed");
        window_->drag(c.button, c.there, c.back, c.steps);
        waitForStart(c.slack);
    }

    // The pan follows the pointer: 100 pixels of drag move the scene one unit
    // to the right, which at the sphere's depth of 8 is 80 pixels on screen.
    window_->drag(kMiddle, Point{300, 300}, Point{400, 300}, 1);
    Image panned = waitForPicture([&](const Image& img) { return differingPixels(start_, img) > 1000; },
                                  "the pan never showed");
    const Rect sphere{kWidth / 2 - 30, kHeight / 2 - 30, 60, 60};
    Image before = start_.crop(sphere);
    int bestShift = 0, bestDiff = sphere.width * sphere.height + 1;
    for (int shift = -150; shift <= 150; ++shift) {
        int diff = differingPixels(before, panned.crop(Rect{sphere.x + shift, sphere.y, sphere.width, sphere.height}), 8);
        if (diff < bestDiff)
            bestDiff = diff, bestShift = shift;
    }
    const double unitPixels = kHeight / (2 * 8 * std::tan(25 * M_PI / 180));
    EXPECT_NEAR(unitPixels, bestShift, 3);
}

TEST_P(Turntable, SpaceTumblesTheTorusAndReportsTheFrameRateWhenStopped) {
    desk.typeKey("space");
    Image moving = waitForPicture([&](const Image& img) { return differingPixels(start_, img) > 500; },
                                  "the torus never moved");
    waitForPicture([&](const Image& img) { return differingPixels(moving, img) > 500; }, "the torus stopped");
    EXPECT_EQ("", program_->stdoutText()) << "the first press prints nothing";

    desk.typeKey("space");
    ASSERT_TRUE(program_->waitForStdout("fps\n"));
    std::vector<std::string> lines = program_->stdoutLines();
    ASSERT_EQ(1u, lines.size());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(R"(framerate: ([0-9]+)\.([0-9]{2}) fps)"))) << lines[0];
    EXPECT_GT(std::stoi(m[1]) * 100 + std::stoi(m[2]), 0) << "at least the two pictures seen were drawn";
    // Stopped: back in the rest pose, and it stays there.
    waitForStart();
    EXPECT_EQ("", program_->stderrText());
}

INSTANTIATE_TEST_SUITE_P(, Turntable, allBackends(), backendCaseName);

// Full screen as the window manager reports it.
class TurntableOnX11 : public Turntable {};
INSTANTIATE_TEST_SUITE_P(, TurntableOnX11, x11Only(), backendCaseName);

TEST_P(TurntableOnX11, FullScreenKeepsTheSizeToComeBackTo) {
    const Rect screen = desk.x11().screen();
    desk.typeKey("f");
    waitForGeometry(screen.width, screen.height, true);
    desk.typeKey("f");
    waitForGeometry(kWidth, kHeight, false);

    // Enter toggles only with Alt; F, Q and plain Enter do nothing. F1,
    // typed last, shows when the keys before it were handled.
    desk.typeKey("Return", {"Alt_L"});
    waitForGeometry(screen.width, screen.height, true);
    for (const char* key : {"F", "Q", "Return", "KP_Enter", "F1"})
        desk.typeKey(key);
    waitForPicture([](const Image& img) { return overlayMismatches(img, kHelp) == 0; }, "no help rows");
    waitForGeometry(screen.width, screen.height, true);
    EXPECT_TRUE(program_->running());
    desk.typeKey("Return", {"Alt_L"});
    waitForGeometry(kWidth, kHeight, false);
}

TEST_P(Turntable, EscapeAndQEndWithStatusZero) {
    for (const char* key : {"Escape", "q"}) {
        SCOPED_TRACE(key);
        Program& p = std::string(key) == "Escape" ? *program_ : run("turntable");
        auto w = desk.waitForWindow("Quillwin 3D view demo", unplaced(800, 600));
        ASSERT_TRUE(w.has_value());
        ASSERT_TRUE(w->activate());
        desk.typeKey(key);
        auto status = p.waitForExit();
        ASSERT_TRUE(status.has_value()) << key << " did not end turntable";
        EXPECT_EQ(exitedWith(0), *status);
        EXPECT_EQ("", p.stdoutText());
    }
}

}  // namespace
}  // namespace qw::test
