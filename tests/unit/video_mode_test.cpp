#include <gtest/gtest.h>

#include "core/video_mode.h"

namespace {

using qw::GameModeRequest;
using qw::ModeChoice;
using qw::VideoMode;

GameModeRequest request(const char* text) {
    GameModeRequest r;
    EXPECT_TRUE(qw::parseGameModeString(text, r)) << text;
    return r;
}

// What Xvfb offers once a test has added two modes: its own mode without
// timings (current), and two with timings.
ModeChoice xvfbWithModes() {
    ModeChoice c;
    c.modes = {{0x21, 1280, 1024, 0}, {0x22, 800, 600, 60.32}, {0x23, 640, 480, 59.94}, {0x24, 800, 600, 75.0}};
    c.currentWidth = 1280;
    c.currentHeight = 1024;
    c.currentMode = 0x21;
    c.pixelDepths = {24, 32};
    return c;
}

TEST(VideoMode, RequestsMatchBySizeRateAndDepth) {
    struct Case {
        const char* text;
        unsigned long mode;  // 0: no match
    } cases[] = {
        {"800x600", 0x22},        // the first of two sizes alike
        {"800x600@60", 0x22},     // 60.32 is within a hertz
        {"800x600@75", 0x24},
        {"800x600@61", 0x22},
        {"800x600@62", 0},
        {"640x480:24", 0x23},     // the screen's depth
        {"640x480:32", 0x23},     // its pixel size
        {"640x480:16", 0},
        {"640x480:37@300", 0},
        {"1280x1024", 0x21},      // the current mode, no rate asked
        {"1280x1024@60", 0},      // unknown rate never matches a rate
        {":32", 0x21},            // size left out: the current one
        {":32@120", 0},
        {"1024x768", 0},
        {"320x240:32@100", 0},
    };
    const ModeChoice c = xvfbWithModes();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int i = qw::matchVideoMode(request(k.text), c);
        EXPECT_EQ(i < 0 ? 0ul : c.modes[size_t(i)].id, k.mode);
    }
}

TEST(VideoMode, CurrentModePreferredAmongEqualSizes) {
    ModeChoice c = xvfbWithModes();
    c.currentMode = 0x24;
    c.currentWidth = 800;
    c.currentHeight = 600;
    EXPECT_EQ(c.modes[size_t(qw::matchVideoMode(request("800x600"), c))].id, 0x24ul);
    c.modes.clear();
    EXPECT_EQ(qw::matchVideoMode(request("800x600"), c), -1);
}

TEST(VideoMode, RateFromTimings) {
    EXPECT_NEAR(qw::refreshRate(40e6, 1056, 628, false, false), 60.32, 0.01);
    EXPECT_NEAR(qw::refreshRate(40e6, 1056, 628, true, false), 120.64, 0.02);
    EXPECT_NEAR(qw::refreshRate(40e6, 1056, 628, false, true), 30.16, 0.01);
    // Xvfb's own mode has no timings: unknown, never a division by zero.
    EXPECT_EQ(qw::refreshRate(0, 0, 0, false, false), 0);
    EXPECT_EQ(qw::refreshRate(40e6, 1056, 0, false, false), 0);
    EXPECT_EQ(qw::refreshRate(40e6, 0, 628, false, false), 0);
}

TEST(VideoMode, DesktopSavedAtFirstSwitchOnly) {
    qw::DesktopKeeper keeper;
    EXPECT_FALSE(keeper.holding());
    EXPECT_FALSE(keeper.take().has_value());

    qw::DisplaySetup desktop;
    desktop.crtc = 0x40;
    desktop.mode = 0x21;
    desktop.outputs = {0x41};
    desktop.screenWidth = 1280;
    desktop.screenHeight = 1024;
    keeper.beforeSwitch(desktop);  // first entry: 1280x1024 is the desktop

    qw::DisplaySetup game = desktop;
    game.mode = 0x22;
    game.screenWidth = 800;
    game.screenHeight = 600;
    keeper.beforeSwitch(game);  // entered again while switched
    ASSERT_TRUE(keeper.holding());
    EXPECT_EQ(keeper.saved()->mode, 0x21ul);

    std::optional<qw::DisplaySetup> back = keeper.take();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->mode, 0x21ul);
    EXPECT_EQ(back->screenWidth, 1280);
    EXPECT_EQ(back->outputs, std::vector<unsigned long>{0x41});
    EXPECT_FALSE(keeper.holding());  // restored once

    keeper.beforeSwitch(game);  // a later game mode saves afresh
    EXPECT_EQ(keeper.saved()->mode, 0x22ul);
}

TEST(VideoMode, RequestDescribedWithItsParts) {
    EXPECT_EQ(qw::describeRequest(request("640x480:37@300")), "640x480:37@300");
    EXPECT_EQ(qw::describeRequest(request(":32")), ":32");
    EXPECT_EQ(qw::describeRequest(GameModeRequest{}), "the desktop's size");
}

}  // namespace
