// Programs on the headless backend: no display server reachable at all,
// pictures read back from the screenshots the toolkit writes on the way out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace qw::test;

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qw-headless-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        shot = dir + "/screen.png";
    }
    void TearDown() override {
        unlink(shot.c_str());
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(dir.c_str());
    }
    // A -vdev file of these lines in the test's folder.
    std::string streamFile(const std::string& name, const char* lines) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fputs(lines, f);
            std::fclose(f);
        }
        files.push_back(path);
        return path;
    }
    // Started with neither DISPLAY nor WAYLAND_DISPLAY: nothing to fall back on.
    Program start(const std::string& name, std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
        env.push_back("QUILLWIN_BACKEND=headless");
        env.push_back("QUILLWIN_SCREENSHOT=" + shot);
        return Program(name, Program::Options{.args = std::move(args), .env = std::move(env),
                                              .unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"}});
    }
    // Sends winprobe a command and waits for its answer.
    static void command(Program& p, const std::string& line) {
        const size_t mark = p.stdoutSize();
        p.writeStdin(line + "\n");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "ok " + line)) << p.stderrText();
    }
    // Has the stream save the screen and reads the picture back once whole.
    Image screenshot(VdevFifo& stream, const std::string& name) {
        const std::string path = dir + "/" + name;
        Image img;
        if (!stream.send("screenshot " + path + "\n")) return img;
        waitUntil([&] {
            img = Image::readPng(path);
            return img.width() > 0;
        });
        unlink(path.c_str());
        return img;
    }
    std::string dir, shot;
    std::vector<std::string> files;
};

// menuprobe's menus on the virtual screen: its window is grey at 100,100;
// "Alpha", "Beta", "More" (-> "Gamma", "Delta") on the right button.
class HeadlessMenus : public Headless {
protected:
    // Where a shown menu level is, read from the screenshot: the box of
    // menu-background pixels is its inside, one pixel in from its frame.
    struct Level {
        int x = 0, y = 0, width = 0, height = 0, itemHeight = 0;
        Point centre(int item) const { return {x + width / 2, y + 1 + item * itemHeight + itemHeight / 2}; }
    };
    static std::optional<Level> levelIn(const Image& img, Rect region, int items) {
        std::optional<Rect> inside = img.crop(region).boundingBox([](Rgb c) { return near(c, kMenuBackground, 2); });
        if (!inside) return std::nullopt;
        return Level{region.x + inside->x - 1, region.y + inside->y - 1, inside->width + 2, inside->height + 2,
                     inside->height / items};
    }
    static std::string move(Point p) { return "pointer move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

    Program startProbe() { return start("menuprobe", {"-vdev", stream.path()}); }
    static constexpr Rgb kMenuBackground{237, 237, 237};
    static constexpr Rgb kMenuHighlight{41, 87, 168};
    VdevFifo stream;
};

// Press, drag, release on "Beta" chooses it; the pop-up is on the screen
// above the window while it is open. Escape closes the next one without
// reaching the program.
TEST_F(HeadlessMenus, PressDragReleaseChoosesAndEscapeCancels) {
    Program probe = startProbe();
    ASSERT_TRUE(probe.waitForStdout("ready window 1 top 2 sub 1 items 3")) << probe.stderrText();
    ASSERT_TRUE(stream.send("pointer move 140 130\npointer button 3 press\n"));
    ASSERT_TRUE(probe.waitForStdout("status 1 at 40 30 menu 2 window 1")) << probe.stderrText();
    Image img = screenshot(stream, "open.png");
    ASSERT_EQ(img.width(), 1280) << probe.stderrText();
    std::optional<Level> menu = levelIn(img, Rect{0, 0, 1280, 1024}, 3);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->x, 140);  // its corner under the pointer
    EXPECT_EQ(menu->y, 130);
    EXPECT_GE(menu->itemHeight, 10);
    EXPECT_TRUE(near(img.at(120, 120), Rgb{128, 128, 128}, 2)) << "the window beside it";
    EXPECT_EQ(img.count(kMenuHighlight, 2), 0) << "nothing highlighted on the frame";

    const Point beta = menu->centre(1);
    ASSERT_TRUE(stream.send(move(beta) + "pointer button 3 release\n"));
    ASSERT_TRUE(probe.waitForStdout("choice menu 2 value 2 window 1")) << probe.stdoutText();
    const std::string at = std::to_string(beta.x - 100) + " " + std::to_string(beta.y - 100);
    EXPECT_EQ(probe.stdoutText(),
              "ready window 1 top 2 sub 1 items 3\n"
              "status 1 at 40 30 menu 2 window 1\nstate 1\n"
              "status 0 at " + at + " menu 2 window 1\nstate 0\n"
              "choice menu 2 value 2 window 1\n");

    const size_t mark = probe.stdoutSize();
    ASSERT_TRUE(stream.send("pointer button 3 press\npointer button 3 release\n"));
    ASSERT_TRUE(probe.waitForStdoutAfter(mark, "state 1"));
    ASSERT_TRUE(stream.send("key press Escape\nkey release Escape\nkey press b\nkey release b\n"));
    ASSERT_TRUE(probe.waitForStdoutAfter(mark, "key b"));
    EXPECT_EQ(probe.stdoutSince(mark),
              "status 1 at " + at + " menu 2 window 1\nstate 1\n"
              "status 0 at " + at + " menu 2 window 1\nstate 0\n"
              "key b\n");
    EXPECT_EQ(probe.stderrText(), "");
}

// A whole gesture in a file: the input after the press is the menu's, as
// under X's grab, though all of it is there before the menu opens.
TEST_F(HeadlessMenus, GestureFromAFileChoosesTheEntryUnderTheRelease) {
    // 10,6 into the menu from its corner: inside "Alpha" whatever the font.
    const std::string file = streamFile("gesture", "pointer move 140 130\npointer button 3 press\n"
                                                   "pointer move 150 136\npointer button 3 release\nkey press q\n");
    Program p = start("menuprobe", {"-vdev", file});
    EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    EXPECT_EQ(p.stdoutText(),
              "ready window 1 top 2 sub 1 items 3\n"
              "status 1 at 40 30 menu 2 window 1\nstate 1\n"
              "status 0 at 50 36 menu 2 window 1\nstate 0\n"
              "choice menu 2 value 1 window 1\n"
              "key q\n");
}

// A key pressed while eventtrace's menu is open is the menu's, and so is its
// release after the menu has closed; the next key is the window's again.
TEST_F(Headless, AKeyPressedInAMenuStaysTheMenusUntilReleased) {
    // Window 1 is at 140,140, its menu on the left button.
    const std::string file = streamFile("keys", "pointer move 150 150\npointer button 1 press\nkey press x\n"
                                                "pointer move 160 156\npointer button 1 release\nkey release x\n"
                                                "key press y\nkey release y\n");
    Program p = start("eventtrace", {"-vdev", file});
    p.writeStdin("\n");
    ASSERT_TRUE(p.waitForStdout("Window 1 Key Release Callback:  121")) << p.stdoutText() << p.stderrText();
    const std::string out = p.stdoutText();
    EXPECT_NE(out.find("MenuCallback for menu opened in Window 1 - value is 21"), std::string::npos) << out;
    EXPECT_NE(out.find("Window 1 Keyboard Callback:  121"), std::string::npos) << out;
    EXPECT_EQ(out.find("Callback:  120 "), std::string::npos) << out;
}

// Click to open, point at "More" (its sub-menu opens beside it), click "Delta".
TEST_F(HeadlessMenus, SubMenuEntryChosenByClickThenClick) {
    Program probe = startProbe();
    ASSERT_TRUE(probe.waitForStdout("ready window 1 top 2 sub 1 items 3")) << probe.stderrText();
    ASSERT_TRUE(stream.send("pointer move 140 130\npointer button 3 press\npointer button 3 release\n"));
    ASSERT_TRUE(probe.waitForStdout("state 1")) << probe.stderrText();
    std::optional<Level> menu = levelIn(screenshot(stream, "top.png"), Rect{0, 0, 1280, 1024}, 3);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(stream.send(move(menu->centre(2))));
    Image img = screenshot(stream, "sub.png");
    ASSERT_EQ(img.width(), 1280);
    const Rect moreRow{menu->x + 1, menu->y + 1 + 2 * menu->itemHeight, menu->width - 2, menu->itemHeight};
    EXPECT_GT(img.count(kMenuHighlight, 2, moreRow), moreRow.width * moreRow.height / 2) << "More is highlighted";
    const int subX = menu->x + menu->width - 1, subY = menu->y + 2 * menu->itemHeight;
    std::optional<Level> sub = levelIn(img, Rect{subX, subY, 1280 - subX, 1024 - subY}, 2);
    ASSERT_TRUE(sub) << "the sub-menu beside More";
    EXPECT_EQ(sub->x, subX);
    EXPECT_EQ(sub->y, subY);
    EXPECT_EQ(sub->itemHeight, menu->itemHeight);

    ASSERT_TRUE(stream.send(move(sub->centre(1)) + "pointer button 3 press\npointer button 3 release\n"));
    ASSERT_TRUE(probe.waitForStdout("choice menu 1 value 4 window 1 data sub-data")) << probe.stdoutText();
    const std::vector<std::string> lines = probe.stdoutLines();
    ASSERT_EQ(lines.size(), 6u) << probe.stdoutText();
    EXPECT_EQ(lines[1], "status 1 at 40 30 menu 2 window 1");
    EXPECT_EQ(lines[3].rfind("status 0 at ", 0), 0u);
    EXPECT_EQ(lines[4], "state 0");
    EXPECT_EQ(probe.stderrText(), "");
}

TEST_F(Headless, WindowsAndNestedSubwindowsShowClippedInTheScreenshotTakenOnSigterm) {
    Program p = start("winprobe");
    ASSERT_TRUE(p.waitForStdout("display 4 ")) << p.stderrText();
    // Window 4 (yellow, 80x60) moved to hang out of its parent 3 (red,
    // 160x120 at 60,60 on the screen) into 2 (green, 240x180 at 50,50).
    command(p, "move 4 120 100");
    ASSERT_TRUE(p.waitForStdout("display 3 ")) << p.stderrText();
    command(p, "query 1");
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
    Image img = Image::readPng(shot);
    ASSERT_EQ(img.width(), 1280) << p.stderrText();
    ASSERT_EQ(img.height(), 1024);
    struct Probe {
        int x, y;
        Rgb colour;
    } probes[] = {
        {20, 20, {0, 0, 0}},         // the desktop
        {45, 45, {0, 0, 255}},       // 1, placed at 40,40
        {55, 55, {0, 255, 0}},       // 2
        {65, 65, {255, 0, 0}},       // 3
        {200, 170, {255, 255, 0}},   // 4, inside 3
        {230, 170, {0, 255, 0}},     // 4 past 3's right edge: clipped
        {200, 190, {0, 255, 0}},     // 4 past 3's bottom edge: clipped
        {310, 60, {0, 255, 255}},    // 5
        {365, 100, {0, 0, 0}},       // right of 1
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_TRUE(near(img.at(probe.x, probe.y), probe.colour, 2));
    }
}

TEST_F(Headless, GameModeResizesTheVirtualScreenAndTheDesktopSizeComesBackAtExit) {
    Program p = start("gameprobe", {"exit"});
    struct Step {
        const char* name;
        const char* report;
    } steps[] = {
        {"before", "active 0 possible 0 changed 0 size -1x-1 depth -1 rate -1"},
        {"800x600", "active 1 possible 1 changed 1 size 800x600 depth 24 rate 60"},
        {"destroyed", "active 0 possible 1 changed 0 size -1x-1 depth -1 rate -1"},
        {"640x480", "active 1 possible 1 changed 1 size 640x480 depth 24 rate 60"},
        {"1280x1024", "active 1 possible 1 changed 1 size 1280x1024 depth 24 rate 60"},
        {"640x480:37", "active 1 possible 0 changed 0 size 1280x1024 depth 24 rate 60"},
        {"800x600:37", "active 1 possible 0 changed 0 size 1280x1024 depth 24 rate 60"},
        {"again", "active 1 possible 1 changed 1 size 800x600 depth 24 rate 60"},
    };
    for (const Step& s : steps) {
        const std::string line = std::string(s.name) + ": " + s.report;
        EXPECT_TRUE(p.waitForStdout(line)) << line << "\n" << p.stdoutText() << p.stderrText();
        p.writeStdin("\n");
    }
    EXPECT_EQ(p.waitForExit(), exitedWith(3));
    Image img = Image::readPng(shot);
    ASSERT_EQ(img.width(), 1280) << "the desktop's size is back";
    ASSERT_EQ(img.height(), 1024);
    EXPECT_TRUE(near(img.at(10, 10), Rgb{0, 128, 255}, 2));     // the game window
    EXPECT_TRUE(near(img.at(900, 700), Rgb{0, 0, 0}, 0));       // beyond its 800x600
}

// Keys and clicks from the device stream reach the window under the pointer
// with their modifiers, and the emulated accumulation buffer averages two
// frames as GL's own does on X (in linear light: 188, not 128).
TEST_F(Headless, StreamInputAndTheAccumulationBufferReachARealProgram) {
    const std::string stream = streamFile("input", "pointer move 150 130\n"
                                                   "pointer button 1 press\n"
                                                   "pointer button 1 release\n"
                                                   "key press Shift_L\nkey press a\nkey release a\nkey release Shift_L\n"
                                                   "key press Escape\n");
    Program p = start("accumprobe", {"-vdev", stream});
    EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    EXPECT_EQ(p.stdoutText(),
              "drawn accum bits 16 16 error 0x0\n"
              "mouse 0 0 at 50 30\n"
              "mouse 0 1 at 50 30\n"
              "key 65 at 50 30 mods 1\n"
              "key 27 at 50 30 mods 0\n")
        << p.stderrText();
    EXPECT_EQ(p.stderrText(), "");
    Image img = Image::readPng(shot);
    ASSERT_EQ(img.width(), 1280);
    EXPECT_TRUE(near(img.at(200, 150), Rgb{188, 0, 188}, 2));
}

TEST_F(Headless, BackendChoiceAndDisplayOptionsAreReported) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* stderrText;
        bool fails;
    } cases[] = {
        {{}, {"QUILLWIN_BACKEND=wayl\x1b[2Jand"},
         "loopprobe: unknown backend 'wayl\\x1b[2Jand' in QUILLWIN_BACKEND; the known ones are x11, wayland and headless\n", true},
        {{}, {"QUILLWIN_SCREEN=12x"}, "loopprobe: QUILLWIN_SCREEN='12x' is not a screen size WIDTHxHEIGHT\n", true},
        {{"-display", ":5", "-direct", "-sync"}, {},
         "loopprobe: -display is ignored by the headless backend\n"
         "loopprobe: -direct is ignored by the headless backend\n"
         "loopprobe: -sync is ignored by the headless backend\n",
         false},
        {{"-indirect"}, {}, "loopprobe: -indirect is ignored by the headless backend\n", false},
        {{}, {"QUILLWIN_SCREENSHOT_AFTER_MS=1s"},
         "loopprobe: QUILLWIN_SCREENSHOT_AFTER_MS='1s' is not a number of milliseconds from 0 to 600000\n", true},
        {{}, {"QUILLWIN_SCREENSHOT_AFTER_MS=-5"},
         "loopprobe: QUILLWIN_SCREENSHOT_AFTER_MS='-5' is not a number of milliseconds from 0 to 600000\n", true},
        {{}, {"QUILLWIN_SCREENSHOT_AFTER_MS=600001"},
         "loopprobe: QUILLWIN_SCREENSHOT_AFTER_MS='600001' is not a number of milliseconds from 0 to 600000\n", true},
        {{}, {"QUILLWIN_SCREENSHOT_CROP=frame\x1b[2J"},
         "loopprobe: QUILLWIN_SCREENSHOT_CROP='frame\\x1b[2J' is neither 'screen' nor 'windows'\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stderrText);
        Program p = start("loopprobe", c.args, c.env);
        if (c.fails) {
            EXPECT_EQ(p.waitForExit(), exitedWith(1));
            EXPECT_EQ(p.stderrText(), c.stderrText);
        } else {
            EXPECT_TRUE(p.waitForStderr(c.stderrText)) << p.stderrText();
            EXPECT_FALSE(p.waitForExit(Millis{300}).has_value()) << "runs on" << p.stderrText();
        }
    }
}

// The picture taken a set time after the first frame: while the program
// runs, cropped to its top-level windows, and left alone by the way out.
TEST_F(Headless, TimedScreenshotIsTakenWhileRunningCroppedToTheWindowsAndKeptAtExit) {
    // Window 1 (blue) 320x240 at 40,40; window 6 (magenta) 200x150 at 420,40.
    Program p = start("winprobe", {"two"}, {"QUILLWIN_SCREENSHOT_AFTER_MS=200", "QUILLWIN_SCREENSHOT_CROP=windows"});
    ASSERT_TRUE(waitUntil([&] { return access(shot.c_str(), F_OK) == 0; })) << p.stderrText();
    EXPECT_TRUE(p.running()) << p.stderrText();
    struct Probe {
        int x, y;
        Rgb colour;
    } probes[] = {
        {2, 2, {0, 0, 255}},      // window 1's corner is the picture's
        {577, 2, {255, 0, 255}},  // window 6's far corner
        {350, 100, {0, 0, 0}},    // the desktop between them
        {450, 200, {0, 0, 0}},    // below window 6
    };
    auto check = [&] {
        Image img = Image::readPng(shot);
        ASSERT_EQ(img.width(), 580);
        ASSERT_EQ(img.height(), 240);
        for (const Probe& probe : probes) {
            SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
            EXPECT_TRUE(near(img.at(probe.x, probe.y), probe.colour, 2));
        }
    };
    check();
    const size_t mark = p.stdoutSize();
    p.writeStdin("move 6 800 40\n");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "ok move 6 800 40")) << p.stderrText();
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
    check();
    EXPECT_EQ(p.stderrText(), "");

    // A time with no file to write is an error.
    Program lone("winprobe", Program::Options{.env = {"QUILLWIN_BACKEND=headless", "QUILLWIN_SCREENSHOT_AFTER_MS=100"},
                                              .unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"}});
    EXPECT_EQ(lone.waitForExit(), exitedWith(1));
    EXPECT_EQ(lone.stderrText(), "winprobe: QUILLWIN_SCREENSHOT_AFTER_MS needs QUILLWIN_SCREENSHOT to name the file\n");
}

}  // namespace
