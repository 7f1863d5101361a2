// End-to-end tests of the toolkit's own behaviour, through the loopprobe test
// program, which prints one line per callback.
#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using namespace qw::test;

namespace {

class ToolkitLoop : public DesktopTest {
protected:
    // Starts loopprobe and waits for its window and its first display.
    Program& start(std::vector<std::string> args, const char* title = "loopprobe 1") {
        Program& p = run("loopprobe", std::move(args));
        window_ = x.waitForWindow(title);
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display 1 ")) << p.stdoutText();
        return p;
    }
    XWindow& window() { return *window_; }

private:
    std::optional<XWindow> window_;
};

TEST_F(ToolkitLoop, NewWindowIsReshapedOnceBeforeItsFirstDisplayAtTheRequestedPlace) {
    Program& p = start({});
    std::string out = p.stdoutText();
    EXPECT_NE(out.find("ready 0\nreshape 1 200 150\ndisplay 1 200 150 at 40 30 frame "), std::string::npos) << out;
    EXPECT_EQ(out.find("reshape 1", out.find("reshape 1") + 1), std::string::npos) << out;
    Rect g = window().geometry();
    EXPECT_EQ(g.x, 40);
    EXPECT_EQ(g.y, 30);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 150);
    // The window shows what the display callback drew (it prints before drawing).
    EXPECT_TRUE(waitUntil([&] { return window().grab().dominant(Rect{0, 0, 200, 150}) == Rgb{0, 128, 255}; }));
}

TEST_F(ToolkitLoop, BorderAndCaptionSizesAreTheWindowManagersFrameExtents) {
    Program& p = start({});
    auto extents = window().frameExtents();
    ASSERT_TRUE(extents);
    ASSERT_GT(extents->top, 0);  // openbox draws a title bar
    std::string sizes = std::to_string(extents->left) + " " + std::to_string(extents->top);
    // Asked before any window exists, and of the window itself.
    EXPECT_NE(p.stdoutText().find("frame before " + sizes + "\n"), std::string::npos) << p.stdoutText();
    EXPECT_NE(p.stdoutText().find("frame " + sizes + "\n"), std::string::npos) << p.stdoutText();
}

TEST_F(ToolkitLoop, IconicOptionStartsTheWindowIconified) {
    Program& p = run("loopprobe", {"-iconic"});
    auto w = x.findWindow("loopprobe 1");
    ASSERT_TRUE(w) << p.stderrText();
    EXPECT_TRUE(waitUntil([&] { return w->wmState() == 3; })) << w->wmState();
    EXPECT_FALSE(w->viewable());
}

TEST_F(ToolkitLoop, GeometryOptionOverridesEarlierSettingsAndIsTakenOutOfArgv) {
    Program& p = start({"-geometry", "320x240+100+80", "return"});
    EXPECT_TRUE(p.waitForStdout("display 1 320 240 at 100 80")) << p.stdoutText();
    // "return" reached the program as its first argument.
    EXPECT_NE(p.stdoutText().find("ready 1"), std::string::npos);
    EXPECT_EQ(window().geometry(), (Rect{100, 80, 320, 240}));
}

TEST_F(ToolkitLoop, BadOptionValuesAreWarnedAboutAndIgnored) {
    Program& p = start({"-geometry", "wide", "-display"});
    EXPECT_TRUE(p.waitForStderr("wide"));
    EXPECT_NE(p.stderrText().find("-display"), std::string::npos);
    EXPECT_TRUE(p.waitForStdout("display 1 200 150"));
}

TEST_F(ToolkitLoop, GlDebugReportsErrorsLeftByTheDisplayCallback) {
    Program& quiet = start({"exit", "1", "glerror"});
    EXPECT_TRUE(quiet.waitForStdout("timer 3"));
    EXPECT_EQ(quiet.stderrText(), "");
    quiet.stop();
    Program& checked = start({"-gldebug", "exit", "1", "glerror"});
    EXPECT_TRUE(checked.waitForStderr("GL error 0x500 (invalid enumerant) after the display callback of window 1"))
        << checked.stderrText();
}

TEST_F(ToolkitLoop, TimersFireInDueOrder) {
    Program& p = start({});
    ASSERT_TRUE(p.waitForStdout("timer 3"));
    std::string out = p.stdoutText();
    size_t t1 = out.find("timer 1 window 1"), t2 = out.find("timer 2 window 1"), t3 = out.find("timer 3 window 1");
    ASSERT_NE(t1, std::string::npos);
    EXPECT_LT(t1, t2);
    EXPECT_LT(t2, t3);
}

TEST_F(ToolkitLoop, KeysCarryCharactersSpecialCodesAndModifiers) {
    Program& p = start({});
    ASSERT_TRUE(window().activate());
    size_t mark = p.stdoutSize();
    x.typeKey("A");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "key 1 65 mods 1")) << p.stdoutSince(mark);
    mark = p.stdoutSize();
    x.typeKey("a", {"Control_L"});
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "key 1 1 mods 2")) << p.stdoutSince(mark);
    mark = p.stdoutSize();
    x.typeKey("F10");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "special 1 10 mods 0")) << p.stdoutSince(mark);
    mark = p.stdoutSize();
    x.typeKey("Page_Up", {"Alt_L"});
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "special 1 104 mods 4")) << p.stdoutSince(mark);
}

int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

TEST_F(ToolkitLoop, HeldKeysRepeatWithOneReleaseUnlessRepeatsAreIgnored) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring repeats" : "repeating");
        Program& p = start({"exit", "1", ignore ? "norepeat" : "-"});
        ASSERT_TRUE(window().activate());
        size_t mark = p.stdoutSize();
        x.keyDown("a");
        // The server repeats a held key after about 0.7 s; ignored repeats
        // must stay away for as long as real ones take to arrive.
        bool repeated = waitUntil([&] { return countLines(p.stdoutSince(mark), "key 1 97 ") >= 3; }, Millis{3000});
        x.keyUp("a");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "keyup 1 97"));
        EXPECT_EQ(repeated, !ignore) << p.stdoutSince(mark);
        EXPECT_EQ(countLines(p.stdoutSince(mark), "keyup 1 97"), 1) << p.stdoutSince(mark);
        if (ignore) {
            EXPECT_EQ(countLines(p.stdoutSince(mark), "key 1 97 "), 1) << p.stdoutSince(mark);
        }
        p.stop();
        ASSERT_TRUE(window().waitGone());
    }
}

TEST_F(ToolkitLoop, MouseButtonsAndTheWheelReachTheirCallbacks) {
    Program& p = start({});
    size_t mark = p.stdoutSize();
    window().click(1, 50, 60);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "mouse 1 0 0 50 60")) << p.stdoutSince(mark);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "mouse 1 0 1 50 60")) << p.stdoutSince(mark);
    mark = p.stdoutSize();
    window().scroll(1, 20, 20);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "wheel 1 0 1")) << p.stdoutSince(mark);
    window().scroll(-1, 20, 20);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "wheel 1 0 -1")) << p.stdoutSince(mark);
    // With a wheel callback the wheel is not also reported as buttons.
    EXPECT_EQ(p.stdoutSince(mark).find("mouse 1 3"), std::string::npos);
}

struct CloseCase {
    const char* action;
    const char* expectedTail;
};

TEST_F(ToolkitLoop, ClosingFromTheWindowManagerFollowsTheCloseAction) {
    // Each action with a fresh program: exit ends at once with status 0 and
    // no word from the toolkit; return makes glutMainLoop return.
    const CloseCase cases[] = {
        {"exit", "close 1\n"},
        {"return", "close 1\nloop returned\n"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.action);
        Program& p = start({c.action});
        window().closeFromWindowManager();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
        std::string out = p.stdoutText();
        ASSERT_GE(out.size(), std::string(c.expectedTail).size()) << out;
        EXPECT_EQ(out.substr(out.size() - std::string(c.expectedTail).size()), c.expectedTail) << out;
        EXPECT_EQ(p.stderrText(), "");
        ASSERT_TRUE(window().waitGone());
    }
}

TEST_F(ToolkitLoop, AWindowDestroyedByAnotherClientCountsAsClosed) {
    Program& p = start({"return"});
    XDestroyWindow(x.display(), window().id());
    XSync(x.display(), False);
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    std::string out = p.stdoutText();
    EXPECT_NE(out.find("close 1\nloop returned\n"), std::string::npos) << out;
    EXPECT_EQ(p.stderrText(), "");
}

TEST_F(ToolkitLoop, ContinueKeepsRunningUntilTheLastWindowCloses) {
    Program& p = start({"continue", "2"});
    auto second = x.waitForWindow("loopprobe 2");
    ASSERT_TRUE(second);
    window().closeFromWindowManager();
    ASSERT_TRUE(p.waitForStdout("close 1"));
    ASSERT_TRUE(window().waitGone());
    EXPECT_TRUE(p.running());
    // The remaining window still answers.
    size_t mark = p.stdoutSize();
    second->click(1, 10, 10);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "mouse 2 0 0 10 10")) << p.stdoutSince(mark);
    second->closeFromWindowManager();
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_NE(p.stdoutText().find("close 2\nloop returned\n"), std::string::npos) << p.stdoutText();
}

TEST_F(ToolkitLoop, DeviceEventsGoToTheFocusWindowElseTheFirstWithThatCallback) {
    char pattern[] = "/tmp/loopprobe_vdev.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern, fifo = dir + "/dev";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto send = [&](const std::string& line) {
        int fd = -1;
        ASSERT_TRUE(waitUntil([&] {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            return fd >= 0 || errno != ENXIO;  // ENXIO: the program has not opened it yet
        }));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, line.data(), line.size()), ssize_t(line.size()));
        close(fd);
    };
    Program& p = start({"-vdev", fifo, "exit", "2"});
    auto second = x.waitForWindow("loopprobe 2");
    ASSERT_TRUE(second);

    struct Step {
        XWindow* focus;
        int focusId;
        const char* line;
        const char* expected;
    } steps[] = {
        {&*second, 2, "spaceball motion 1 2 3\n", "spaceball motion 2 1 2 3 mods 0"},
        {&window(), 1, "spaceball motion 4 5 6\n", "spaceball motion 1 4 5 6 mods 0"},
        // Window 1 has no button callback: the first window that has one gets it.
        {&window(), 1, "spaceball button 3 down\n", "spaceball button 2 3 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        ASSERT_TRUE(step.focus->activate());
        // The device stream and the X connection are read independently: a key
        // typed after the focus change, once seen, shows the program has
        // taken in the change before the device line is written.
        size_t keyMark = p.stdoutSize();
        x.typeKey("x");
        ASSERT_TRUE(p.waitForStdoutAfter(keyMark, "key " + std::to_string(step.focusId) + " 120"))
            << p.stdoutSince(keyMark);
        size_t mark = p.stdoutSize();
        send(step.line);
        EXPECT_TRUE(p.waitForStdoutAfter(mark, step.expected)) << p.stdoutSince(mark);
    }
    EXPECT_EQ(p.stderrText(), "");  // glutGetModifiers answers in device callbacks too
    p.stop();
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

TEST_F(ToolkitLoop, NoDisplayIsAFatalErrorSayingWhichDisplayWasTriedOnce) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* message;
    } cases[] = {
        {{}, {}, "loopprobe: no X display to open: DISPLAY is not set; -display NAME chooses one; "
         "QUILLWIN_BACKEND=wayland uses the Wayland compositor WAYLAND_DISPLAY names; "
         "QUILLWIN_BACKEND=headless runs without a display server\n"},
        {{}, {"DISPLAY=:9999"}, "loopprobe: cannot open display ':9999'; -display NAME chooses another\n"},
        {{"-display", "nowhere:\x1b[2J"}, {"DISPLAY=:9999"},
         "loopprobe: cannot open display 'nowhere:\\x1b[2J'; -display NAME chooses another\n"},
        // DISPLAY set keeps a program an X client even where a compositor is named.
        {{}, {"DISPLAY=:9999", "WAYLAND_DISPLAY=/nonexistent/wayland-9"},
         "loopprobe: cannot open display ':9999'; -display NAME chooses another\n"},
        {{}, {"WAYLAND_DISPLAY=/nonexistent/way\x1b[2Jland-9"},
         "loopprobe: no Wayland compositor to connect to at '/nonexistent/way\\x1b[2Jland-9' (No such file or "
         "directory); WAYLAND_DISPLAY names the socket; QUILLWIN_BACKEND=headless runs without a display server\n"},
        {{}, {"QUILLWIN_BACKEND=wayland", "WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR=/nonexistent"},
         "loopprobe: no Wayland compositor to connect to at '/nonexistent/wayland-9' (No such file or "
         "directory); WAYLAND_DISPLAY names the socket; QUILLWIN_BACKEND=headless runs without a display server\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Program p("loopprobe", Program::Options{.args = c.args, .env = c.env, .unsetEnv = {"WAYLAND_DISPLAY"}});
        EXPECT_EQ(p.waitForExit(), exitedWith(1));
        EXPECT_EQ(p.stderrText(), c.message);
        EXPECT_EQ(p.stdoutText(), "");
    }
}

TEST_F(ToolkitLoop, LosingTheXServerEndsTheProgramWithStatusOne) {
    Program& p = start({});
    x.stop();
    EXPECT_EQ(p.waitForExit(), exitedWith(1));
    EXPECT_NE(p.stderrText().find("loopprobe: "), std::string::npos) << p.stderrText();
}

}  // namespace
