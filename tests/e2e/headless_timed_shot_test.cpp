// The headless backend's screenshot taken a set time after the first frame,
// while the program runs, and cropped to its windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace qw::test;

// Runs winprobe on the headless backend with environment variables that ask for a screenshot, and
// judges it by the PNG file, the exit status and standard error. SetUp makes a fresh directory and
// only names the picture in it, so the file's existence tells whether one was written. One test
// checks when the picture is taken, how it is cropped and that it stays unchanged; the other
// checks that unusable settings end the program without a picture.
class HeadlessTimedShot : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qw-timed-shot-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        shot = dir + "/screen.png";
    }
    // The picture goes first, as rmdir only removes an empty directory. Where none was written,
    // unlink just fails and nothing is lost.
    void TearDown() override {
        unlink(shot.c_str());
        rmdir(dir.c_str());
    }
    Program start(std::vector<std::string> args, std::vector<std::string> env) {
        env.push_back("QUILLWIN_BACKEND=headless");
        return Program("winprobe", Program::Options{.args = std::move(args), .env = std::move(env),
                                                    .unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"}});
    }
    std::string dir, shot;
};

TEST_F(HeadlessTimedShot, WrittenWhileTheProgramRunsCroppedToItsWindowsAndKeptAtExit) {
    // Window 1 (blue) 320x240 at 40,40; window 6 (magenta) 200x150 at 420,40.
    Program p = start({"two"}, {"QUILLWIN_SCREENSHOT=" + shot, "QUILLWIN_SCREENSHOT_AFTER_MS=200",
                                "QUILLWIN_SCREENSHOT_CROP=windows"});
    ASSERT_TRUE(waitUntil([&] { return access(shot.c_str(), F_OK) == 0; })) << p.stderrText();
    // Still running with the file in place: the picture was not left to the exit.
    EXPECT_TRUE(p.running()) << p.stderrText();
    // Positions count from the crop's corner at 40,40. Window 6 thus covers 380 to 579 across and
    // 0 to 149 down, which puts 350,100 left of it and 450,200 below it.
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
        // The box around both windows runs from 40 to 420 + 200 = 620 across and from 40 to 40 +
        // 240 = 280 down. A failed ASSERT leaves the lambda, so no probe reads a picture of
        // another size.
        ASSERT_EQ(img.width(), 580);
        ASSERT_EQ(img.height(), 240);
        for (const Probe& probe : probes) {
            SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
            EXPECT_TRUE(near(img.at(probe.x, probe.y), probe.colour, 2));
        }
    };
    check();
    // Moved after the picture, and stopped: the picture stays the one taken.
    const size_t mark = p.stdoutSize();
    // With window 6 at 800 the box would be 800 + 200 - 40 = 960 wide, so a picture taken again at
    // exit would fail the second check().
    p.writeStdin("move 6 800 40\n");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "ok move 6 800 40")) << p.stderrText();
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
    check();
    EXPECT_EQ(p.stderrText(), "");
}

TEST_F(HeadlessTimedShot, BadSettingsAreErrorsNamingTheVariable) {
    const std::string file = "QUILLWIN_SCREENSHOT=" + shot;
    struct Case {
        std::vector<std::string> env;
        const char* stderrText;
    } cases[] = {
        {{file, "QUILLWIN_SCREENSHOT_AFTER_MS=1s"},
         "winprobe: QUILLWIN_SCREENSHOT_AFTER_MS='1s' is not a number of milliseconds from 0 to 600000\n"},
        {{file, "QUILLWIN_SCREENSHOT_AFTER_MS=-5"},
         "winprobe: QUILLWIN_SCREENSHOT_AFTER_MS='-5' is not a number of milliseconds from 0 to 600000\n"},
        {{file, "QUILLWIN_SCREENSHOT_AFTER_MS=600001"},
         "winprobe: QUILLWIN_SCREENSHOT_AFTER_MS='600001' is not a number of milliseconds from 0 to 600000\n"},
        {{"QUILLWIN_SCREENSHOT_AFTER_MS=100"},
         "winprobe: QUILLWIN_SCREENSHOT_AFTER_MS needs QUILLWIN_SCREENSHOT to name the file\n"},
        {{file, "QUILLWIN_SCREENSHOT_CROP=frame\x1b[2J"},
         "winprobe: QUILLWIN_SCREENSHOT_CROP='frame\\x1b[2J' is neither 'screen' nor 'windows'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stderrText);
        Program p = start({}, c.env);
        // Waiting for the exit first makes the missing file conclusive: nothing is left running
        // that could still write it.
        EXPECT_EQ(p.waitForExit(), exitedWith(1));
        EXPECT_EQ(p.stderrText(), c.stderrText);
        EXPECT_NE(access(shot.c_str(), F_OK), 0) << "no picture from a program that could not start";
    }
}

}  // namespace
