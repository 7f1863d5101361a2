// Game mode through a probe program: what glutGameModeGet reports at each
// step, the video mode the server shows meanwhile, and the desktop's mode
// back on the ways out that sampler's tests leave aside.
// GCC 12 with the sanitizers sees std::regex's internal function objects as
// maybe uninitialised; they are not.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "harness.h"

namespace qw::test {
namespace {

std::string xrandr(const XServer& x, std::vector<std::string> args) {
    Program p(x, "/usr/bin/xrandr", std::move(args));
    EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    return p.stdoutText();
}

// The mode xrandr marks in use, with the screen's size: "800x600 800x600".
std::string modeInUse(const XServer& x) {
    std::string text = xrandr(x, {"-q"});
    std::smatch screen, marked;
    if (!std::regex_search(text, screen, std::regex("current (\\d+) x (\\d+)")) ||
        !std::regex_search(text, marked, std::regex("\\n\\s+(\\d+x\\d+)\\s+[0-9.]+\\*")))
        return "?";
    return screen[1].str() + "x" + screen[2].str() + " " + marked[1].str();
}

bool waitForMode(const XServer& x, const std::string& size) {
    return waitUntil([&] { return modeInUse(x) == size + " " + size; }, kDefaultTimeout, Millis{50});
}

// The restore keepers a process has started and not yet reaped.
int keepersOf(pid_t parent) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t ppid = 0;
        if (in >> pid >> comm >> state >> ppid && ppid == parent && comm == "(quillwin-keeper)")
            ++n;
    }
    return n;
}

class GameMode : public DesktopTest {
protected:
    void SetUp() override {
        xrandr(x, {"--newmode", "800x600", "40", "800", "840", "968", "1056", "600", "601", "605", "628"});
        xrandr(x, {"--addmode", "screen", "800x600"});
        xrandr(x, {"--newmode", "640x480", "25.175", "640", "656", "752", "800", "480", "490", "492", "525"});
        xrandr(x, {"--addmode", "screen", "640x480"});
    }
    // Waits for the report of `step` and returns it without the step's name.
    std::string step(Program& p, const std::string& name) {
        std::string prefix = name + ": ";
        EXPECT_TRUE(p.waitForStdout("\n" + prefix) || p.stdoutText().rfind(prefix, 0) == 0) << name;
        for (const std::string& line : p.stdoutLines())
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        return "";
    }
    // Answers every step up to the last one, which it waits for.
    void walkSteps(Program& p) {
        for (const char* name : {"before", "800x600", "destroyed", "640x480", "1280x1024", "640x480:37", "800x600:37"}) {
            step(p, name);
            p.writeStdin("\n");
        }
        step(p, "again");
    }
    // Runs the probe up to its last step (game mode at 800x600 again).
    Program& runToLast(const std::string& way) {
        Program& p = run("gameprobe", {way});
        walkSteps(p);
        EXPECT_TRUE(waitForMode(x, "800x600"));
        return p;
    }
};

TEST_F(GameMode, QueriesTellWhatIsInEffect) {
    Program& p = run("gameprobe", {"exit"});
    struct Step {
        const char* name;
        const char* report;
        const char* mode;  // what the server shows meanwhile
    } steps[] = {
        {"before", "active 0 possible 0 changed 0 size -1x-1 depth -1 rate -1", "1280x1024"},
        {"800x600", "active 1 possible 1 changed 1 size 800x600 depth 24 rate 60", "800x600"},
        {"destroyed", "active 0 possible 1 changed 0 size -1x-1 depth -1 rate -1", "1280x1024"},
        {"640x480", "active 1 possible 1 changed 1 size 640x480 depth 24 rate 60", "640x480"},
        {"1280x1024", "active 1 possible 1 changed 1 size 1280x1024 depth 24 rate 0", "1280x1024"},
        {"640x480:37", "active 1 possible 0 changed 0 size 1280x1024 depth 24 rate 0", "1280x1024"},
        {"800x600:37", "active 1 possible 0 changed 0 size 1280x1024 depth 24 rate 0", "1280x1024"},
    };
    ASSERT_TRUE(p.waitForStdout("unreadable: 0\n"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(step(p, s.name), s.report);
        EXPECT_TRUE(waitForMode(x, s.mode)) << modeInUse(x);
        p.writeStdin("\n");
    }
    EXPECT_EQ(step(p, "again"), "active 1 possible 1 changed 1 size 800x600 depth 24 rate 60");
    EXPECT_EQ(p.waitForExit(), exitedWith(3));
    EXPECT_TRUE(waitForMode(x, "1280x1024")) << "after exit() in game mode";
    std::string err = p.stderrText();
    EXPECT_NE(err.find("glutGameModeString: cannot read \"no mode at all\""), std::string::npos) << err;
    EXPECT_NE(err.find("glutEnterGameMode: the last game mode string could not be read"), std::string::npos)
        << err;
    EXPECT_NE(err.find("no video mode matches 640x480:37; using the desktop's 1280x1024\n"), std::string::npos)
        << err;
    // Asked while 640x480 is in effect: the message names the mode it goes back to.
    EXPECT_NE(err.find("no video mode matches 800x600:37; using the desktop's 1280x1024\n"), std::string::npos)
        << err;
}

// exit() from a display callback: the desktop's mode and key repeat come
// back, and the frame drawn without glFlush reaches the server before the
// process goes (the probe lingers in an exit handler of its own, after the
// toolkit's, so the window can still be looked at).
TEST_F(GameMode, ExitFromACallbackRestoresAndFlushesTheLastFrame) {
    Program& p = run("lastframe");
    ASSERT_TRUE(p.waitForStdout("exiting\n")) << p.stderrText();
    EXPECT_TRUE(waitForMode(x, "1280x1024")) << modeInUse(x);
    Image screen = x.grabScreen();
    EXPECT_GT(screen.count(Rgb{255, 128, 0}, 2, Rect{0, 0, 800, 600}), 800 * 600 * 9 / 10)
        << "the last frame did not reach the server";
    p.closeStdin();
    EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    XKeyboardState keyboard{};
    XGetKeyboardControl(x.display(), &keyboard);
    EXPECT_EQ(keyboard.global_auto_repeat, AutoRepeatModeOn);
    EXPECT_EQ(p.stderrText(), "");
}

TEST_F(GameMode, SignalsPutTheDesktopModeBackThenTakeTheirCourse) {
    for (int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Program& p = runToLast("loop");
        p.sendSignal(sig);
        EXPECT_EQ(p.waitForExit(), killedBy(sig));
        EXPECT_TRUE(waitForMode(x, "1280x1024"));
    }
}

TEST_F(GameMode, SignalIgnoredAtStartStaysIgnored) {
    Program& p = run("/bin/sh", {"-c", "trap '' HUP; exec \"$0\" loop", Program::binaryPath("gameprobe")});
    walkSteps(p);
    ASSERT_TRUE(waitForMode(x, "800x600"));
    // SIGHUP comes first; were it not ignored, it would end the program.
    p.sendSignal(SIGHUP);
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
    EXPECT_TRUE(waitForMode(x, "1280x1024"));
}

// A signal during a callback that runs for 20 s ends the program at once,
// in game mode and after it (the signal's own course then).
TEST_F(GameMode, ASignalDuringALongCallbackEndsTheProgramAtOnce) {
    for (const char* way : {"busy", "leftbusy"}) {
        SCOPED_TRACE(way);
        Program& p = run("gameprobe", {way});
        walkSteps(p);
        ASSERT_TRUE(p.waitForStdout("busy\n"));
        p.sendSignal(SIGTERM);
        EXPECT_EQ(p.waitForExit(Millis{3000}), killedBy(SIGTERM));
        EXPECT_TRUE(waitForMode(x, "1280x1024"));
    }
}

// The first swap in a switched mode crashes with the display's lock held by
// another thread; the process must still end and the desktop's mode return.
TEST_F(GameMode, ACrashInGameModeEndsTheProgramAndPutsTheModeBack) {
#ifdef QW_SANITIZED_BUILD
    // The sanitizer's own fault handler reports and ends the process, with
    // the status its options choose.
    const std::optional<ExitStatus> faulted;
#else
    const std::optional<ExitStatus> faulted = killedBy(SIGSEGV);
#endif
    const struct {
        const char* how;
        std::optional<ExitStatus> status;  // none: any, so long as it ends
    } cases[] = {{"abort", killedBy(SIGABRT)}, {"threads", faulted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Program& p = run("gameprobe", Program::Options{.args = {"loop"},
                                                       .env = {std::string("QW_TEST_CRASH_IN_GAME_MODE=") + c.how}});
        ASSERT_TRUE(p.waitForStdout("before: "));
        p.writeStdin("\n");
        std::optional<ExitStatus> status = p.waitForExit(Millis{10000});
        ASSERT_TRUE(status.has_value()) << "still running";
        if (c.status) {
            EXPECT_EQ(*status, *c.status);
        }
        EXPECT_TRUE(waitForMode(x, "1280x1024")) << modeInUse(x);
    }
}

TEST_F(GameMode, GlutExitPutsTheDesktopModeBack) {
    Program& p = runToLast("glutexit");
    EXPECT_EQ(keepersOf(p.pid()), 1) << "one keeper while the mode is switched";
    p.writeStdin("\n");
    ASSERT_TRUE(p.waitForStdout("left\n"));
    EXPECT_TRUE(waitForMode(x, "1280x1024"));
    EXPECT_EQ(keepersOf(p.pid()), 0) << "none once nothing is owed";
    EXPECT_TRUE(p.running());
    p.closeStdin();
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
}

// The CRTC takes the mode, then the screen size is refused (the hook asks
// for one no server takes): the server is left as it was found, the game
// window covers the desktop's mode and nothing is owed to a keeper.
TEST_F(GameMode, ARefusedSwitchLeavesTheServerAsItFoundIt) {
    const std::string before = xrandr(x, {"-q"});  // screen size, CRTC place and mode, the output's modes
    Program& p = run("sampler", Program::Options{.env = {"QW_TEST_REFUSE_SCREEN_SIZE=1"}});
    ASSERT_TRUE(p.waitForStdout("It furthermore has")) << p.stderrText();
    EXPECT_NE(p.stderrText().find("glutEnterGameMode: cannot switch to 800x600 for 800x600 (the X server refused "
                                  "the mode (status 0, error 2)); using the desktop's mode\n"),
              std::string::npos)
        << p.stderrText();
    EXPECT_EQ(xrandr(x, {"-q"}), before);
    const std::vector<std::string> lines = p.stdoutLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "current window is 1280x1024 at (0,0)"), lines.end());
    EXPECT_EQ(keepersOf(p.pid()), 0);
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
}

}  // namespace
}  // namespace qw::test
