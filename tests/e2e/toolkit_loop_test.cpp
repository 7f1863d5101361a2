// End-to-end tests of the toolkit's own behaviour, through the loopprobe test
// program, which prints one line per callback, on every backend; the cases
// that need X itself run on X11 alone.
#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace qw::test;

namespace {

// Where loopprobe's windows stand under headless.
const Rect kFirstPlace{40, 30, 200, 150};
const Rect kSecondPlace{300, 30, 200, 150};
const Rgb kDrawn{0, 128, 255};  // what loopprobe's display callback clears to

class ToolkitLoop : public BackendTest {
protected:
    // Starts loopprobe and waits for its window to show its first picture:
    // a compositor may still be placing a window it has just listed.
    Program& start(std::vector<std::string> args, Rect headlessPlace = kFirstPlace) {
        Program& p = run("loopprobe", {.args = std::move(args)});
        window_ = desk.waitForWindow("loopprobe 1", headlessPlace);
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display 1 ")) << p.stdoutText();
        if (window_) {
            EXPECT_TRUE(waitUntil([&] { return window_->grab().dominant() == kDrawn; }));
        }
        return p;
    }
    // The second window, once it shows its picture.
    std::optional<ScreenWindow> second() {
        auto w = desk.waitForWindow("loopprobe 2", kSecondPlace, 2);
        if (w && !waitUntil([&] { return w->grab().dominant() == kDrawn; }))
            return std::nullopt;
        return w;
    }
    ScreenWindow& window() { return *window_; }
    // Gives `w` the keyboard focus: where activating does not, a click
    // does (the middle button, which loopprobe only reports).
    bool focus(const ScreenWindow& w) {
        if (!desk.differences().activateFocuses)
            w.click(2, 5, 5);
        return w.activate();
    }
    // "display ..." as loopprobe prints it for a window placed at (x, y),
    // where the backend lets a program place and know its top-level windows.
    std::string firstDisplay(int width, int height, int x, int y) {
        if (!desk.differences().placesTopLevels)
            x = y = 0;
        return "display 1 " + std::to_string(width) + " " + std::to_string(height) + " at " + std::to_string(x) +
               " " + std::to_string(y);
    }

private:
    std::optional<ScreenWindow> window_;
};

// The cases that need X itself: window-manager frames, other X clients and
// the server's key repeat.
class ToolkitLoopOnX : public ToolkitLoop {};

TEST_P(ToolkitLoop, NewWindowIsReshapedOnceBeforeItsFirstDisplayAtTheRequestedPlace) {
    Program& p = start({});
    std::string out = p.stdoutText();
    EXPECT_NE(out.find("ready 0\nreshape 1 200 150\n" + firstDisplay(200, 150, 40, 30) + " frame "), std::string::npos)
        << out;
    EXPECT_EQ(out.find("reshape 1", out.find("reshape 1") + 1), std::string::npos) << out;
    Rect g = window().geometry();
    if (desk.differences().placesTopLevels) {
        EXPECT_EQ(g.x, 40);
        EXPECT_EQ(g.y, 30);
    }
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 150);
    // The window shows what the display callback drew (it prints before drawing).
    EXPECT_EQ(window().grab().dominant(Rect{0, 0, 200, 150}), kDrawn);
}

TEST_P(ToolkitLoopOnX, BorderAndCaptionSizesAreTheWindowManagersFrameExtents) {
    Program& p = start({});
    auto extents = window().x11()->frameExtents();
    ASSERT_TRUE(extents);
    ASSERT_GT(extents->top, 0);  // openbox draws a title bar
    std::string sizes = std::to_string(extents->left) + " " + std::to_string(extents->top);
    // Asked before any window exists, and of the window itself.
    EXPECT_NE(p.stdoutText().find("frame before " + sizes + "\n"), std::string::npos) << p.stdoutText();
    EXPECT_NE(p.stdoutText().find("frame " + sizes + "\n"), std::string::npos) << p.stdoutText();
}

TEST_P(ToolkitLoop, IconicOptionStartsTheWindowIconifiedWhereTheBackendCan) {
    Program& p = run("loopprobe", {.args = {"-iconic"}});
    if (!desk.differences().startsIconic) {
        // A plain start: the window shows and draws.
        auto w = desk.waitForWindow("loopprobe 1", kFirstPlace);
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(waitUntil([&] { return w->grab().dominant() == kDrawn; }));
        return;
    }
    if (desk.backend() == Backend::X11) {
        auto w = desk.x11().findWindow("loopprobe 1");
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(waitUntil([&] { return w->wmState() == 3; })) << w->wmState();
        EXPECT_FALSE(w->viewable());
    }
    // Well into the loop, nothing of the window is on the screen, and it has
    // not been asked to draw.
    ASSERT_TRUE(p.waitForStdout("timer 3")) << p.stdoutText();
    EXPECT_EQ(desk.grabScreen().count(kDrawn, 8), 0);
    EXPECT_EQ(p.stdoutText().find("display 1"), std::string::npos) << p.stdoutText();
}

TEST_P(ToolkitLoop, GeometryOptionOverridesEarlierSettingsAndIsTakenOutOfArgv) {
    Program& p = start({"-geometry", "320x240+100+80", "return"}, Rect{100, 80, 320, 240});
    EXPECT_TRUE(p.waitForStdout(firstDisplay(320, 240, 100, 80))) << p.stdoutText();
    // "return" reached the program as its first argument.
    EXPECT_NE(p.stdoutText().find("ready 1"), std::string::npos);
    Rect g = window().geometry();
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.height, 240);
    if (desk.differences().placesTopLevels) {
        EXPECT_EQ(g, (Rect{100, 80, 320, 240}));
    }
}

TEST_P(ToolkitLoop, BadOptionValuesAreWarnedAboutAndIgnored) {
    // The stream given first, so that "-display" stays last, with no value.
    VdevFifo dev;
    Program& p = start({"-vdev", dev.path(), "-geometry", "wide", "-display"});
    EXPECT_TRUE(p.waitForStderr("wide"));
    EXPECT_NE(p.stderrText().find("-display"), std::string::npos);
    EXPECT_TRUE(p.waitForStdout("display 1 200 150"));
}

TEST_P(ToolkitLoop, GlDebugReportsErrorsLeftByTheDisplayCallback) {
    Program& quiet = start({"exit", "1", "glerror"});
    EXPECT_TRUE(quiet.waitForStdout("timer 3"));
    EXPECT_EQ(quiet.stderrText(), "");
    quiet.stop();
    ASSERT_TRUE(window().waitGone());
    Program& checked = start({"-gldebug", "exit", "1", "glerror"});
    EXPECT_TRUE(checked.waitForStderr("GL error 0x500 (invalid enumerant) after the display callback of window 1"))
        << checked.stderrText();
}

TEST_P(ToolkitLoop, TimersFireInDueOrder) {
    Program& p = start({});
    ASSERT_TRUE(p.waitForStdout("timer 3"));
    std::string out = p.stdoutText();
    size_t t1 = out.find("timer 1 window 1"), t2 = out.find("timer 2 window 1"), t3 = out.find("timer 3 window 1");
    ASSERT_NE(t1, std::string::npos);
    EXPECT_LT(t1, t2);
    EXPECT_LT(t2, t3);
}

TEST_P(ToolkitLoop, KeysCarryCharactersSpecialCodesAndModifiers) {
    Program& p = start({});
    ASSERT_TRUE(focus(window()));
    struct Case {
        const char* key;
        std::initializer_list<std::string_view> modifiers;
        const char* expected;
    } cases[] = {
        {"A", {}, "key 1 65 mods 1"},
        {"a", {"Control_L"}, "key 1 1 mods 2"},
        {"F10", {}, "special 1 10 mods 0"},
        {"Page_Up", {"Alt_L"}, "special 1 104 mods 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        size_t mark = p.stdoutSize();
        desk.typeKey(c.key, c.modifiers);
        EXPECT_TRUE(p.waitForStdoutAfter(mark, c.expected)) << p.stdoutSince(mark);
    }
}

int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

TEST_P(ToolkitLoopOnX, HeldKeysRepeatWithOneReleaseUnlessRepeatsAreIgnored) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring repeats" : "repeating");
        Program& p = start({"exit", "1", ignore ? "norepeat" : "-"});
        ASSERT_TRUE(window().activate());
        size_t mark = p.stdoutSize();
        desk.keyDown("a");
        // The server repeats a held key after about 0.7 s; ignored repeats
        // must stay away for as long as real ones take to arrive.
        bool repeated = waitUntil([&] { return countLines(p.stdoutSince(mark), "key 1 97 ") >= 3; }, Millis{3000});
        desk.keyUp("a");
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

TEST_P(ToolkitLoop, MouseButtonsAndTheWheelReachTheirCallbacks) {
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

TEST_P(ToolkitLoop, ClosingFromTheWindowManagerFollowsTheCloseAction) {
    // Each action with a fresh program: exit ends at once with status 0 and
    // no word from the toolkit; return makes glutMainLoop return.
    const CloseCase cases[] = {
        {"exit", "close 1\n"},
        {"return", "close 1\nloop returned\n"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.action);
        Program& p = start({c.action});
        window().close();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
        std::string out = p.stdoutText();
        ASSERT_GE(out.size(), std::string(c.expectedTail).size()) << out;
        EXPECT_EQ(out.substr(out.size() - std::string(c.expectedTail).size()), c.expectedTail) << out;
        EXPECT_EQ(p.stderrText(), "");
        ASSERT_TRUE(window().waitGone());
    }
}

TEST_P(ToolkitLoopOnX, AWindowDestroyedByAnotherClientCountsAsClosed) {
    Program& p = start({"return"});
    XServer& x = desk.x11();
    XDestroyWindow(x.display(), window().x11()->id());
    XSync(x.display(), False);
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    std::string out = p.stdoutText();
    EXPECT_NE(out.find("close 1\nloop returned\n"), std::string::npos) << out;
    EXPECT_EQ(p.stderrText(), "");
}

TEST_P(ToolkitLoop, ContinueKeepsRunningUntilTheLastWindowCloses) {
    Program& p = start({"continue", "2"});
    auto other = second();
    ASSERT_TRUE(other);
    window().close();
    ASSERT_TRUE(p.waitForStdout("close 1"));
    // A headless window is not seen from outside: its close line says it went.
    if (!headless()) {
        ASSERT_TRUE(window().waitGone());
    }
    EXPECT_TRUE(p.running());
    // The remaining window still answers.
    size_t mark = p.stdoutSize();
    other->click(1, 10, 10);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "mouse 2 0 0 10 10")) << p.stdoutSince(mark);
    other->close();
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_NE(p.stdoutText().find("close 2\nloop returned\n"), std::string::npos) << p.stdoutText();
}

TEST_P(ToolkitLoop, DeviceEventsGoToTheFocusWindowElseTheFirstWithThatCallback) {
    VdevFifo dev;
    Program& p = start({"-vdev", dev.path(), "exit", "2"});
    auto other = second();
    ASSERT_TRUE(other);

    struct Step {
        const ScreenWindow* focus;
        int focusId;
        const char* line;
        const char* expected;
    } steps[] = {
        {&*other, 2, "spaceball motion 1 2 3\n", "spaceball motion 2 1 2 3 mods 0"},
        {&window(), 1, "spaceball motion 4 5 6\n", "spaceball motion 1 4 5 6 mods 0"},
        // Window 1 has no button callback: the first window that has one gets it.
        {&window(), 1, "spaceball button 3 down\n", "spaceball button 2 3 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        ASSERT_TRUE(focus(*step.focus));
        // The device stream and the display connection are read
        // independently: a key typed after the focus change, once seen,
        // shows the program has taken in the change before the device line
        // is written.
        size_t keyMark = p.stdoutSize();
        desk.typeKey("x");
        ASSERT_TRUE(p.waitForStdoutAfter(keyMark, "key " + std::to_string(step.focusId) + " 120"))
            << p.stdoutSince(keyMark);
        size_t mark = p.stdoutSize();
        ASSERT_TRUE(dev.send(step.line));
        EXPECT_TRUE(p.waitForStdoutAfter(mark, step.expected)) << p.stdoutSince(mark);
    }
    EXPECT_EQ(p.stderrText(), "");  // glutGetModifiers answers in device callbacks too
}

TEST(ToolkitStartup, NoDisplayIsAFatalErrorSayingWhichDisplayWasTriedOnce) {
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

// Headless has no display server to lose.
class ToolkitLoopServerGone : public ToolkitLoop {};

TEST_P(ToolkitLoopServerGone, LosingTheDisplayServerEndsTheProgramWithStatusOne) {
    Program& p = start({});
    std::string lost;
    if (desk.wayland()) {
        lost = "loopprobe: lost connection to the Wayland compositor at '" + desk.sway().socketPath() + "'";
        desk.sway().stop();
    } else {
        lost = "loopprobe: lost connection to the X server\n";
        desk.x11().stop();
    }
    EXPECT_EQ(p.waitForExit(), exitedWith(1));
    EXPECT_EQ(p.stderrText().rfind(lost, 0), 0u) << p.stderrText();
    EXPECT_EQ(p.stdoutText().find("loop returned"), std::string::npos) << p.stdoutText();
}

INSTANTIATE_TEST_SUITE_P(, ToolkitLoop, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, ToolkitLoopOnX, x11Only(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, ToolkitLoopServerGone, ::testing::Values(Backend::X11, Backend::Wayland), backendCaseName);

}  // namespace
