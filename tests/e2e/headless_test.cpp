// Programs on the headless backend: no display server reachable at all,
// pictures read back from the screenshots the toolkit writes on the way out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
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
        rmdir(dir.c_str());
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
    std::string dir, shot;
};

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
    const std::string stream = dir + "/input";
    FILE* f = std::fopen(stream.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("pointer move 150 130\n"
               "pointer button 1 press\n"
               "pointer button 1 release\n"
               "key press Shift_L\nkey press a\nkey release a\nkey release Shift_L\n"
               "key press Escape\n",
               f);
    std::fclose(f);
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
         "loopprobe: unknown backend 'wayl\\x1b[2Jand' in QUILLWIN_BACKEND; the known ones are x11 and headless\n", true},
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
