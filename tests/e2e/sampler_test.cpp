// sampler: start-up reports, game mode with and without video modes to
// switch to (and the desktop's mode back on every way out), the icon, keys,
// crossings and the menus of its windows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"

namespace qw::test {
namespace {

constexpr const char* kFirst = "Hello world!";
constexpr const char* kSecond = "I am not Velko.";
constexpr const char* kMainLabels =
    "Entry one\nEntry two\nEntry three\nEntry four\nEntry five\nEnter sub menu A\nEnter sub menu B";
constexpr const char* kMenuALabels = "Sub menu A1 (01)\nSub menu A2 (02)\nSub menu A3 (03)";
constexpr const char* kMenuBLabels = "Sub menu B1 (04)\nSub menu B2 (05)\nSub menu B3 (06)\nGoing to sub menu A";
const Rgb kSky{0, 128, 255};

std::string xrandr(const XServer& x, std::vector<std::string> args) {
    Program p(x, "/usr/bin/xrandr", std::move(args));
    auto status = p.waitForExit();
    EXPECT_EQ(status, exitedWith(0)) << p.stderrText();
    return p.stdoutText();
}

// "1280x1024" from xrandr's "current 1280 x 1024".
std::string currentMode(const XServer& x) {
    std::smatch m;
    std::string text = xrandr(x, {"-q"});
    if (std::regex_search(text, m, std::regex("current (\\d+) x (\\d+)")))
        return m[1].str() + "x" + m[2].str();
    return "?";
}

// The mode xrandr marks in use on the output "screen".
std::string markedMode(const XServer& x) {
    std::smatch m;
    std::string text = xrandr(x, {"-q"});
    if (std::regex_search(text, m, std::regex("\\n\\s+(\\d+x\\d+)\\s+[0-9.]+\\*")))
        return m[1].str();
    return "?";
}

// With a menu open under a held button: moves onto item `index` of
// `popup` and lets the button go.
void chooseItem(Desktop& desk, const ShownPopup& popup, int index, int button) {
    Point item = popupItemCentre(popup, index);
    desk.movePointer(item.x, item.y);
    desk.buttonUp(button);
}

bool waitForMode(const XServer& x, const std::string& mode) {
    return waitUntil([&] { return currentMode(x) == mode && markedMode(x) == mode; }, kDefaultTimeout,
                     Millis{50});
}

void addModes(const XServer& x) {
    xrandr(x, {"--newmode", "800x600", "40", "800", "840", "968", "1056", "600", "601", "605", "628"});
    xrandr(x, {"--addmode", "screen", "800x600"});
    xrandr(x, {"--newmode", "640x480", "25.175", "640", "656", "752", "800", "480", "490", "492", "525"});
    xrandr(x, {"--addmode", "screen", "640x480"});
}

// The cases that run on both backends. Under headless the screen offers
// 800x600, so the game window is that size; the windows stand where sampler
// puts them: the first at 100,100, the second at 200,200, both 300x300.
class SamplerWindows : public BackendTest {
protected:
    Program& start() {
        Program& p = run("sampler");
        EXPECT_TRUE(p.waitForStdout("It furthermore has")) << "no start-up report";
        return p;
    }
    std::optional<ScreenWindow> first() { return desk.waitForWindow(kFirst, Rect{100, 100, 300, 300}, 1); }
    std::optional<ScreenWindow> second() { return desk.waitForWindow(kSecond, Rect{200, 200, 300, 300}, 2); }
    // The screen at its present size (under X11, the root window's, which
    // follows a video mode switch).
    Image screenNow() {
        if (headless() || desk.wayland())
            return desk.grabScreen();
        Display* d = desk.x11().display();
        return XWindow(d, DefaultRootWindow(d)).grab();
    }
    // Leaves game mode with Escape once the game window shows, and waits
    // until the ordinary windows draw.
    void leaveGameMode(Program& p) {
        ASSERT_TRUE(waitUntil([&] {
            Image shot = screenNow();
            return shot.count(kSky, 2) > shot.width() * shot.height() / 2;
        })) << "the game window never drew";
        size_t mark = p.stdoutSize();
        desk.typeKey("Escape");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "leaving gamemode...\n"));
        auto w = second();  // on top of the first one
        ASSERT_TRUE(w.has_value());
        // Sky blue with the lit wire teapot (material 0.5, 1, 0) on it.
        ASSERT_TRUE(waitUntil([&] {
            Image img = w->grab();
            return img.count(kSky, 2) > 1000 &&
                   img.countIf([](Rgb c) { return c.g > 100 && c.b < 60 && c.r < c.g; }) > 50;
        })) << "the ordinary windows never drew after game mode";
    }
};

// The cases that need X itself: xrandr's modes, window properties, other clients.
class Sampler : public SamplerWindows {
protected:
    XServer& x = desk.x11();
};

TEST_P(Sampler, DesktopModeOnlyGivesFallbackWarningAndReportsFirst) {
    Program& p = start();
    std::vector<std::string> lines = p.stdoutLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Testing game mode string parsing, don't panic!");
    EXPECT_EQ(lines[1], "current window is 1280x1024 at (0,0)");
    EXPECT_EQ(lines[2], "The current window has 8 red bits, 8 green bits, 8 blue bits and 0 alpha bits for a total "
                        "buffer size of 24 bits");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("It furthermore has \\d+ depth bits and \\d+ stencil bits")))
        << lines[3];
    std::string err = p.stderrText();
    EXPECT_NE(err.find("sampler: glutGameModeString: cannot read \"Surely, nobody reads these words!\""),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("no video mode matches 640x480:37@300; using the desktop's 1280x1024"), std::string::npos)
        << err;
    EXPECT_NE(err.find("no video mode matches 800x600; using the desktop's 1280x1024"), std::string::npos) << err;
    // The game window covers the screen, drawing sky blue.
    EXPECT_TRUE(waitUntil([&] { return x.grabScreen().count(kSky, 2) > 1280 * 1024 / 2; }));
    EXPECT_EQ(currentMode(x), "1280x1024");
    leaveGameMode(p);
    EXPECT_TRUE(p.running());
}

TEST_P(Sampler, SwitchesTo800x600AndBackAfterEscape) {
    addModes(x);
    Program& p = start();
    std::vector<std::string> lines = p.stdoutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "current window is 800x600 at (0,0)");
    EXPECT_TRUE(waitForMode(x, "800x600"));
    // The unmatched 37-bit request fell back to the desktop without a switch.
    std::string err = p.stderrText();
    EXPECT_NE(err.find("no video mode matches 640x480:37@300; using the desktop's 1280x1024"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("800x600;"), std::string::npos) << err;
    // The game window fills the smaller screen.
    XWindow root(x.display(), DefaultRootWindow(x.display()));
    EXPECT_TRUE(waitUntil([&] {
        Image shot = root.grab();
        return shot.width() == 800 && shot.count(kSky, 2) > 800 * 600 / 2;
    }));

    // A menu opened and closed in game mode gives the keyboard back to it.
    x.movePointer(400, 300);
    x.buttonDown(1);
    ASSERT_TRUE(waitForPopup(x, kMainLabels).has_value());
    x.buttonUp(1);
    x.typeKey("Escape");
    ASSERT_TRUE(waitNoPopups(x));
    ASSERT_EQ(markedMode(x), "800x600");
    // Even with another of its windows focused, the keys stay the game window's.
    auto second = x.findWindow(kSecond);
    ASSERT_TRUE(second.has_value());
    second->activate();

    size_t mark = p.stdoutSize();
    leaveGameMode(p);
    EXPECT_TRUE(waitForMode(x, "1280x1024"));
    // Escape left game mode once.
    std::string after = p.stdoutSince(mark);
    EXPECT_EQ(after.find("leaving gamemode..."), after.rfind("leaving gamemode..."));
    EXPECT_TRUE(p.running());
}

// Every way out puts the desktop's mode back.
TEST_P(Sampler, DesktopModeBackAfterCloseSignalAndLostConnection) {
    addModes(x);
    {
        Program& p = start();
        ASSERT_TRUE(waitForMode(x, "800x600"));
        auto second = x.findWindow(kSecond);
        ASSERT_TRUE(second.has_value());
        second->sendDeleteWindow();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
        EXPECT_EQ(p.stdoutLines().back(), "glutMainLoop() termination works fine!");
        EXPECT_TRUE(waitForMode(x, "1280x1024")) << "after a window close";
    }
    {
        Program& p = start();
        ASSERT_TRUE(waitForMode(x, "800x600"));
        p.sendSignal(SIGTERM);
        EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
        EXPECT_TRUE(waitForMode(x, "1280x1024")) << "after SIGTERM";
    }
    {
        Program& p = start();
        ASSERT_TRUE(waitForMode(x, "800x600"));
        auto first = x.findWindow(kFirst);
        ASSERT_TRUE(first.has_value());
        XKillClient(x.display(), first->id());
        XSync(x.display(), False);
        EXPECT_EQ(p.waitForExit(), exitedWith(1));
        EXPECT_NE(p.stderrText().find("lost connection to the X server"), std::string::npos);
        EXPECT_TRUE(waitForMode(x, "1280x1024")) << "after the server dropped the connection";
    }
}

TEST_P(Sampler, WindowsCarryTheIcon) {
    start();
    for (const char* title : {kFirst, kSecond}) {
        SCOPED_TRACE(title);
        auto w = x.waitForWindow(title);
        ASSERT_TRUE(w.has_value());
        auto icon = w->cardinalProperty("_NET_WM_ICON");
        ASSERT_TRUE(icon.has_value());
        ASSERT_EQ(icon->size(), 2u + 16 * 16);
        ASSERT_EQ((*icon)[0], 16u);
        ASSERT_EQ((*icon)[1], 16u);
        auto px = [&](int col, int row) { return uint32_t((*icon)[2 + row * 16 + col]); };
        auto alpha = [](uint32_t p) { return p >> 24; };
        auto red = [](uint32_t p) { return (p >> 16) & 255; };
        auto green = [](uint32_t p) { return (p >> 8) & 255; };
        auto blue = [](uint32_t p) { return p & 255; };
        EXPECT_EQ(alpha(px(0, 0)), 0u);       // transparent corner
        EXPECT_EQ(alpha(px(1, 2)), 0u);
        uint32_t sphere = px(11, 4), cone = px(3, 13), cube = px(11, 12);
        EXPECT_EQ(alpha(sphere), 255u);
        EXPECT_TRUE(blue(sphere) > red(sphere) && blue(sphere) > 150) << std::hex << sphere;   // light blue
        EXPECT_EQ(alpha(cone), 255u);
        EXPECT_TRUE(red(cone) > 150 && green(cone) > 50 && green(cone) < red(cone) && blue(cone) < 60)
            << std::hex << cone;  // orange
        EXPECT_EQ(alpha(cube), 255u);
        EXPECT_TRUE(green(cube) > red(cube) + 60 && green(cube) > blue(cube) + 60) << std::hex << cube;  // green
    }
}

// Icon data too short for its size: one warning for the program, no icon.
TEST_P(Sampler, ShortIconDataGivesOneWarningAndNoIcon) {
    Program& p = run("shorticon");
    auto one = x.waitForWindow("shorticon");
    auto two = x.waitForWindow("shorticon two");
    ASSERT_TRUE(one && two);
    // The window manager may put its own default there; ours would be 2x2.
    for (const XWindow& w : {*one, *two}) {
        auto icon = w.cardinalProperty("_NET_WM_ICON");
        EXPECT_FALSE(icon && icon->size() >= 2 && (*icon)[0] == 2 && (*icon)[1] == 2);
    }
    EXPECT_EQ(p.stderrText(), "shorticon: GLUT_ICON: it holds 3 pixels, 2x2 needs 4; no window icon\n");
}

TEST_P(SamplerWindows, KeysSpecialKeysAndCrossingsAreReported) {
    Program& p = start();
    leaveGameMode(p);
    auto first = this->first();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->activate());
    // Else the window last clicked has the focus: a button with no menu and
    // no callback there.
    if (!desk.differences().activateFocuses)
        first->click(2, 10, 20);
    int id = 1;  // first_window is the first window created
    desk.movePointer(0, 0);
    size_t mark = p.stdoutSize();
    first->movePointer(10, 20);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "Window " + std::to_string(id) + " Entry Callback: 1\n"));
    desk.typeKey("a");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleKeyboard(): keypress 'a' at (10,20)\n"));
    desk.typeKey("F1");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleSpecial(): special keypress 1 at (10,20)\n"));
    desk.typeKey("Escape");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleKeyboard(): keypress '\x1b' at (10,20)\n"));
    Rect g = first->geometry();
    desk.movePointer(g.x + g.width + 150, g.y + g.height + 150);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "Window " + std::to_string(id) + " Entry Callback: 0\n"));
    // Escape in an ordinary window neither ends the program nor touches game mode.
    EXPECT_EQ(p.stdoutSince(mark).find("leaving gamemode"), std::string::npos);
    EXPECT_TRUE(p.running());
}

TEST_P(SamplerWindows, MenusOfEachWindowAndButton) {
    Program& p = start();
    leaveGameMode(p);
    auto second = this->second();
    ASSERT_TRUE(second.has_value());

    // Right button in second_window: menu_a; its third entry reports 3.
    size_t mark = p.stdoutSize();
    auto popup = pressMenu(desk, *second, 3, 40, 150, kMenuALabels);
    ASSERT_TRUE(popup.has_value());
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "MenuStatus is 1 at (40,150)\n"));
    chooseItem(desk, *popup, 2, 3);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleMenu() callback executed, menuID is 3\n"));
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleMenu() callback executed, MenuStatus is 0 at ("));
    ASSERT_TRUE(waitNoPopups(desk));

    // Left button in sub_window (200, 0 in second_window): menu_b, whose
    // last item leads on to menu_a.
    mark = p.stdoutSize();
    popup = pressMenu(desk, *second, 1, 220, 70, kMenuBLabels);
    ASSERT_TRUE(popup.has_value());
    Point item = popupItemCentre(*popup, 3);
    desk.movePointer(item.x, item.y);
    auto subA = waitForPopup(desk, kMenuALabels);
    ASSERT_TRUE(subA.has_value()) << "menu_b's last item opens no menu_a";
    chooseItem(desk, *subA, 0, 1);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleMenu() callback executed, menuID is 1\n"));
    ASSERT_TRUE(waitNoPopups(desk));

    // Right button in sub_sub_window (another 50, 0 in): menu_main; "Entry four" is 4.
    mark = p.stdoutSize();
    popup = pressMenu(desk, *second, 3, 270, 20, kMainLabels);
    ASSERT_TRUE(popup.has_value());
    chooseItem(desk, *popup, 3, 3);
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "SampleMenu() callback executed, menuID is 4\n"));
    ASSERT_TRUE(waitNoPopups(desk));
    std::string since = p.stdoutSince(mark);
    EXPECT_NE(since.find("MenuStatus is 1"), std::string::npos);
    EXPECT_NE(since.find("MenuStatus is 0"), std::string::npos);
}

TEST_P(SamplerWindows, ClosingATopLevelWindowEndsTheLoop) {
    Program& p = start();
    leaveGameMode(p);
    auto first = this->first();
    ASSERT_TRUE(first.has_value());
    first->close();
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_EQ(p.stdoutLines().back(), "glutMainLoop() termination works fine!");
}

INSTANTIATE_TEST_SUITE_P(, SamplerWindows, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, Sampler, x11Only(), backendCaseName);

}  // namespace
}  // namespace qw::test
