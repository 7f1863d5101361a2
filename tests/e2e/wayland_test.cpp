// What only the native Wayland backend does, under the harness's private
// sway: subsurfaces placed, stacked and cropped as X clips subwindows,
// pop-up menus with the seat grabbed, the toolkit's own key repeat, full
// screen, resizing and closing as the compositor asks, and the answers to
// what Wayland does not allow. Most cases run winprobe: a top-level window 1
// (320x240, blue) holding the chain 2 (green) -> 3 (red) -> 4 (yellow) and a
// subwindow 5 (cyan, 50x50) beside the chain.
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"
#include "probe_commands.h"

using namespace qw::test;

namespace {

const Rgb kBlue{0, 0, 255}, kGreen{0, 255, 0}, kRed{255, 0, 0}, kYellow{255, 255, 0}, kCyan{0, 255, 255};

int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class WaylandOnly : public ::testing::Test {
protected:
    Desktop desk{Backend::Wayland};

    Program& start(const std::string& program = "winprobe", std::vector<std::string> args = {}) {
        Program& p = desk.run(program, {.args = std::move(args)});
        probe_ = &p;
        return p;
    }
    // winprobe with every window drawn, and its top-level window.
    ScreenWindow startWinprobe() {
        Program& p = start();
        auto w = desk.waitForWindow("winprobe 1", Rect{});
        EXPECT_TRUE(w.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display 4 ") && p.waitForStdout("display 5 ")) << p.stdoutText();
        if (!w) throw std::runtime_error("no window");
        return *w;
    }
    void send(const std::string& command) { sendCommand(*probe_, command); }
    std::string query(int id) { return queryLine(*probe_, id); }
    // Whether the pixel at (x, y) of the window shows `colour`, once it does.
    bool shows(const ScreenWindow& w, Point at, Rgb colour) {
        return waitUntil([&] {
            Image img = w.grab();
            return at.x < img.width() && at.y < img.height() && near(img.at(at.x, at.y), colour, 2);
        });
    }

    // Brings the pointer to (x, y) of window 1, inside window `id`, once it
    // says so. sway gives a window no input until its latest configure is
    // settled, so the pointer is nudged until motion arrives.
    void pointTo(const ScreenWindow& w, int id, Point at, Point local) {
        const std::string passive = "passive " + std::to_string(id) + " ";
        size_t mark = probe_->stdoutSize();
        int nudge = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                w.movePointer(at.x + (++nudge & 1), at.y);
                return probe_->stdoutSince(mark).find(passive) != std::string::npos;
            },
            kDefaultTimeout, Millis{50}))
            << probe_->stdoutSince(mark);
        mark = probe_->stdoutSize();
        w.movePointer(at.x, at.y);
        if (nudge & 1) {
            ASSERT_TRUE(probe_->waitForStdoutAfter(
                mark, passive + std::to_string(local.x) + " " + std::to_string(local.y) + " "));
        }
    }

    Program* probe_ = nullptr;
};

TEST_F(WaylandOnly, SubwindowsStandAtTheirPlacesAndStackByPushAndPop) {
    ScreenWindow w = startWinprobe();
    struct Spot {
        Point at;
        Rgb colour;
    };
    for (Spot s : {Spot{{5, 5}, kBlue}, Spot{{15, 15}, kGreen}, Spot{{25, 25}, kRed}, Spot{{35, 35}, kYellow},
                   Spot{{108, 88}, kYellow}, Spot{{112, 92}, kRed}, Spot{{265, 15}, kCyan}, Spot{{305, 55}, kCyan},
                   Spot{{312, 62}, kBlue}}) {
        SCOPED_TRACE(std::to_string(s.at.x) + "," + std::to_string(s.at.y));
        EXPECT_TRUE(shows(w, s.at, s.colour));
    }
    // 5 over a part of 2: the later sibling is on top until pushed.
    send("move 5 200 20");
    EXPECT_TRUE(probe_->waitForStdout("position 5 200 20\n"));
    const Point overlap{225, 45};
    struct Step {
        const char* command;
        Rgb colour;
    };
    for (Step s : {Step{"", kCyan}, Step{"push 5", kGreen}, Step{"pop 5", kCyan}, Step{"pop 2", kGreen},
                   Step{"push 2", kCyan}}) {
        SCOPED_TRACE(s.command);
        if (*s.command) send(s.command);
        EXPECT_TRUE(shows(w, overlap, s.colour));
    }
}

// A subwindow reaching out of its parent is cut off at every ancestor's
// edge: beyond it stands what stood there before.
TEST_F(WaylandOnly, SubwindowsAreCroppedToEveryAncestor) {
    ScreenWindow w = startWinprobe();
    const Rect g = w.geometry();
    ASSERT_TRUE(shows(w, {35, 35}, kYellow) && shows(w, {305, 55}, kCyan));
    struct Case {
        const char* command;
        Point inside;   // window 1's coordinates, within every ancestor
        Rgb colour;     // the subwindow's
        Rect outside;   // screen region beyond an ancestor's edge
        bool offWindow; // outside window 1 itself
    };
    const Case cases[] = {
        // 4 (80x60) at 100,10 of 3 (160x120 at 20,20): 20 columns past 3, inside 2.
        {"move 4 100 10", {125, 35}, kYellow, {g.x + 181, g.y + 31, 18, 58}, false},
        // 5 (50x50) at 300,100 of window 1: 30 columns past the window's edge.
        {"move 5 300 100", {310, 120}, kCyan, {g.x + 321, g.y + 100, 28, 50}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Image before = desk.grabScreen().crop(c.outside);
        send(c.command);
        EXPECT_TRUE(shows(w, c.inside, c.colour));
        Image after = desk.grabScreen().crop(c.outside);
        keepForFailure(after, "outside");
        EXPECT_EQ(differingPixels(before, after, 2), 0);
        if (!c.offWindow) {
            EXPECT_EQ(after.count(kGreen, 2), c.outside.width * c.outside.height);
        }
        EXPECT_EQ(after.count(c.colour, 2), 0);
    }
}

TEST_F(WaylandOnly, PopUpMenusGrabTheSeat) {
    // Another client in the output's corner, to point at while a menu is open.
    Program& other = start("warpprobe");
    auto ow = desk.waitForWindow("warpprobe", Rect{});
    ASSERT_TRUE(ow && other.waitForStdout("ready\n")) << other.stderrText();
    ASSERT_TRUE(desk.sway().command("[con_id=" + std::to_string(ow->wayland()->id()) + "] move position 0 0"));
    ASSERT_TRUE(waitUntil([&] { return ow->geometry().x == 0 && ow->geometry().y == 0; }));

    ScreenWindow w = startWinprobe();
    // No pointer on the pictures the menus are found in.
    send("cursor 1 101");
    ASSERT_TRUE(w.activate());
    pointTo(w, 1, {200, 200}, {200, 200});
    // Press, drag and release on the entry chooses it.
    auto popup = pressMenu(desk, w, 3, 200, 200, "one");
    ASSERT_TRUE(popup.has_value());
    Point item = popupItemCentre(*popup, 0);
    desk.movePointer(item.x, item.y);
    desk.buttonUp(3);
    EXPECT_TRUE(probe_->waitForStdout("menu 1 1\n")) << probe_->stdoutText();
    EXPECT_TRUE(popup->waitGone());

    // Click, then over the other client, which the grab keeps the pointer
    // from, then a click on the bare desktop: no choice, and the press
    // reaches no window.
    size_t mark = probe_->stdoutSize();
    w.click(3, 200, 200);
    popup = waitForPopup(desk, "one");
    ASSERT_TRUE(popup.has_value());
    size_t otherMark = other.stdoutSize();
    for (int x : {150, 160, 170}) desk.movePointer(x, 50);
    ASSERT_TRUE(waitForPopup(desk, "one").has_value()) << "closed before the click";
    EXPECT_EQ(other.stdoutSince(otherMark), "");
    const Rect g = w.geometry();
    desk.movePointer(g.x - 100, g.y + 300);
    desk.buttonDown(1);
    desk.buttonUp(1);
    EXPECT_TRUE(popup->waitGone());
    EXPECT_TRUE(waitNoPopups(desk));
    std::string out = probe_->stdoutSince(mark);
    EXPECT_EQ(out.find("menu "), std::string::npos) << out;
    EXPECT_EQ(out.find("mouse 1 0 0"), std::string::npos) << out;
    // The window takes clicks again.
    mark = probe_->stdoutSize();
    w.click(1, 5, 5);
    EXPECT_TRUE(probe_->waitForStdoutAfter(mark, "mouse 1 0 0 at 5 5")) << probe_->stdoutSince(mark);
}

// A click outside right after the pointer left a lit item: the item's new
// picture may reach the compositor after it has taken the menu down, which
// must cost nothing. Several times, as it is a race.
TEST_F(WaylandOnly, AClickOutsideJustAfterLeavingALitItemClosesTheMenuAndNothingMore) {
    ScreenWindow w = startWinprobe();
    send("cursor 1 101");
    ASSERT_TRUE(w.activate());
    const Rect g = w.geometry();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        pointTo(w, 1, {200, 200}, {200, 200});
        w.click(3, 200, 200);
        auto popup = waitForPopup(desk, "one");
        ASSERT_TRUE(popup.has_value()) << probe_->stderrText();
        Point item = popupItemCentre(*popup, 0);
        desk.movePointer(item.x, item.y);
        desk.movePointer(item.x + 1, item.y);
        desk.movePointer(g.x - 100, g.y + 300);
        desk.buttonDown(1);
        desk.buttonUp(1);
        ASSERT_TRUE(popup->waitGone()) << probe_->stderrText();
    }
    EXPECT_EQ(probe_->stderrText(), "");
    EXPECT_TRUE(probe_->running());
    EXPECT_EQ(probe_->stdoutText().find("menu "), std::string::npos) << "no choice was made";
}

// The toolkit repeats held keys itself, at the compositor's rate, except
// in windows that ignore repeats.
TEST_F(WaylandOnly, HeldKeysRepeatUnlessTheWindowIgnoresRepeats) {
    ScreenWindow w = startWinprobe();
    send("norepeat 1 1");
    ASSERT_TRUE(w.activate());
    struct Case {
        int window;
        Point at;  // window 1's coordinates
        Point local;
        bool repeats;
    };
    for (Case c : {Case{3, {120, 100}, {100, 80}, true}, Case{1, {300, 200}, {300, 200}, false}}) {
        SCOPED_TRACE("window " + std::to_string(c.window));
        pointTo(w, c.window, c.at, c.local);
        const std::string press = "key " + std::to_string(c.window) + " 97 at " + std::to_string(c.local.x) + " " +
                                  std::to_string(c.local.y) + " mods 0";
        size_t mark = probe_->stdoutSize();
        desk.keyDown("a");
        bool repeated = waitUntil([&] { return countOf(probe_->stdoutSince(mark), press) >= 3; }, Millis{3000});
        desk.keyUp("a");
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "keyup " + std::to_string(c.window) + " 97"))
            << probe_->stdoutSince(mark);
        EXPECT_EQ(repeated, c.repeats) << probe_->stdoutSince(mark);
        if (!c.repeats) {
            EXPECT_EQ(countOf(probe_->stdoutSince(mark), press), 1) << probe_->stdoutSince(mark);
        }
        EXPECT_EQ(countOf(probe_->stdoutSince(mark), "keyup "), 1) << probe_->stdoutSince(mark);
    }
}

// The toolkit makes the repeats, so a key let go while a callback kept the
// program from reading must not repeat once the callback returns. butterfly's
// M blocks in a console dialogue until three answers come.
TEST_F(WaylandOnly, AKeyLetGoWhileACallbackBlocksDoesNotRepeatAfterIt) {
    Program& p = start("butterfly");
    auto w = desk.waitForWindow("Lorenz Attractor", Rect{});
    ASSERT_TRUE(w.has_value()) << p.stderrText();
    ASSERT_TRUE(w->activate());
    const std::string sigma = "Please enter new value for <sigma> (default 10.000000, currently 10.000000): ";
    size_t mark = p.stdoutSize();
    desk.keyDown("m");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, sigma)) << p.stdoutSince(mark);
    desk.keyUp("m");
    // Longer than the wait before a held key repeats.
    EXPECT_FALSE(p.waitForStdoutAfter(mark, "<b>", Millis{1500}));
    for (const char* next : {"<b>", "<r>"}) {
        ASSERT_TRUE(p.writeStdin("\n"));
        ASSERT_TRUE(p.waitForStdoutAfter(mark, next)) << p.stdoutSince(mark);
    }
    ASSERT_TRUE(p.writeStdin("\n"));
    EXPECT_FALSE(waitUntil([&] { return countOf(p.stdoutSince(mark), "<sigma>") > 1; }, Millis{1500}))
        << p.stdoutSince(mark);
    EXPECT_TRUE(p.running());
}

TEST_F(WaylandOnly, FullScreenCoversTheOutputAndLeavingRestoresTheSize) {
    ScreenWindow w = startWinprobe();
    const Rect before = w.geometry();
    const Rect output = desk.sway().output();
    struct Step {
        const char* command;
        Rect place;
        const char* full;
    };
    for (Step s : {Step{"full 1", output, " full 1 "}, Step{"leavefull 1", before, " full 0 "},
                   Step{"togglefull 1", output, " full 1 "}, Step{"togglefull 1", before, " full 0 "}}) {
        SCOPED_TRACE(s.command);
        size_t mark = probe_->stdoutSize();
        send(s.command);
        const std::string reshape =
            "reshape 1 " + std::to_string(s.place.width) + " " + std::to_string(s.place.height) + "\n";
        EXPECT_TRUE(probe_->waitForStdoutAfter(mark, reshape)) << probe_->stdoutSince(mark);
        EXPECT_TRUE(waitUntil([&] { return w.geometry() == s.place; })) << w.geometry().width;
        // Drawn at the new size: blue up to the far corner.
        EXPECT_TRUE(shows(w, {s.place.width - 2, s.place.height - 2}, kBlue));
        EXPECT_NE(query(1).find(s.full), std::string::npos) << query(1);
    }
}

TEST_F(WaylandOnly, TheCompositorsResizeReachesTheReshapeCallbackAndThePicture) {
    ScreenWindow w = startWinprobe();
    ASSERT_NE(w.wayland(), nullptr);
    size_t mark = probe_->stdoutSize();
    std::string error;
    ASSERT_TRUE(desk.sway().command("[con_id=" + std::to_string(w.wayland()->id()) + "] resize set 500 400", &error))
        << error;
    EXPECT_TRUE(probe_->waitForStdoutAfter(mark, "reshape 1 500 400\n")) << probe_->stdoutSince(mark);
    EXPECT_TRUE(waitUntil([&] { return w.geometry().width == 500 && w.geometry().height == 400; }));
    EXPECT_TRUE(shows(w, {495, 395}, kBlue));
    EXPECT_NE(query(1).find(" size 500 400 "), std::string::npos) << query(1);
    // Subwindows keep their size and place.
    EXPECT_TRUE(shows(w, {265, 15}, kCyan));
    EXPECT_TRUE(shows(w, {305, 55}, kCyan));
}

// The compositor's close request: the close callback, then what
// GLUT_ACTION_ON_WINDOW_CLOSE says.
TEST_F(WaylandOnly, TheCloseRequestFollowsTheActionOnWindowClose) {
    struct Case {
        std::vector<std::string> args;  // the action, the number of windows
        const char* after;               // printed after the close callback
        bool exits;
    };
    // With a window left, execution goes on; with none, the loop ends.
    for (const Case& c : {Case{{"exit"}, "", true}, Case{{"return"}, "loop returned\n", true},
                          Case{{"continue", "2"}, "", false}}) {
        SCOPED_TRACE(c.args[0]);
        Program& p = start("loopprobe", c.args);
        auto w = desk.waitForWindow("loopprobe 1", Rect{});
        ASSERT_TRUE(w && p.waitForStdout("ready ")) << p.stderrText();
        ASSERT_TRUE(p.waitForStdout("display 1 "));
        w->close();
        EXPECT_TRUE(p.waitForStdout(std::string("close 1\n") + c.after)) << p.stdoutText();
        EXPECT_TRUE(w->wayland()->waitGone());
        if (c.exits) {
            EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
        } else {
            EXPECT_FALSE(p.waitForExit(Millis{500}).has_value());
            EXPECT_TRUE(p.running());
            p.stop();
        }
        if (!*c.after) {
            EXPECT_EQ(p.stdoutText().find("loop returned"), std::string::npos) << p.stdoutText();
        }
        EXPECT_EQ(p.stderrText(), "");
    }
}

// What Wayland does not allow: a top-level window's place, and warping.
TEST_F(WaylandOnly, TopLevelPositionAndWarpAreRefusedWithOneWarningEach) {
    ScreenWindow w = startWinprobe();
    const Rect before = w.geometry();
    send("move 1 50 60");
    send("move 1 70 80");
    EXPECT_NE(query(1).find("query 1 at 0 0 "), std::string::npos) << query(1);
    EXPECT_EQ(w.geometry(), before);
    // A subwindow's place is known and moves.
    send("move 5 250 30");
    EXPECT_TRUE(probe_->waitForStdout("position 5 250 30\n"));
    EXPECT_NE(query(5).find("query 5 at 250 30 "), std::string::npos) << query(5);
    EXPECT_EQ(probe_->stdoutText().find("position 1 "), std::string::npos) << probe_->stdoutText();
    std::string err = probe_->stderrText();
    EXPECT_EQ(countOf(err, "\n"), 1) << err;
    EXPECT_EQ(countOf(err, "glutPositionWindow"), 1) << err;

    Program& warp = start("warpprobe");
    auto ww = desk.waitForWindow("warpprobe", Rect{});
    ASSERT_TRUE(ww && warp.waitForStdout("ready\n")) << warp.stderrText();
    ASSERT_TRUE(ww->activate());
    ww->movePointer(20, 20);
    for (int i = 0; i < 2; ++i) {
        size_t mark = warp.stdoutSize();
        desk.typeKey("w");
        ASSERT_TRUE(warp.waitForStdoutAfter(mark, "warped to 200 140\n")) << warp.stdoutSince(mark);
    }
    err = warp.stderrText();
    EXPECT_EQ(countOf(err, "\n"), 1) << err;
    EXPECT_EQ(countOf(err, "glutWarpPointer"), 1) << err;
    EXPECT_EQ(warp.stdoutText().find("entry 2 "), std::string::npos) << "the pointer did not move";
}

// Game mode at a size the output does not have is scaled to it, with no
// refusal, and reported as asked for.
TEST_F(WaylandOnly, GameModeAtAnotherSizeIsScaledToTheOutput) {
    Program& p = start("gameprobe", {"loop"});
    ASSERT_TRUE(p.waitForStdout("before: "));
    p.writeStdin("\n");
    ASSERT_TRUE(p.waitForStdout("800x600: ")) << p.stderrText();
    std::string out = p.stdoutText();
    size_t at = out.find("800x600: ");
    EXPECT_EQ(out.substr(at, out.find('\n', at) - at),
              "800x600: active 1 possible 1 changed 1 size 800x600 depth 24 rate 60");
    // gameprobe's sky blue over the whole output.
    const Rgb sky{0, 128, 255};
    EXPECT_TRUE(waitUntil([&] {
        Image screen = desk.grabScreen();
        // All but the pointer's image.
        return screen.width() == 1280 && screen.count(sky, 3) > 1280 * 1024 - 32 * 32;
    })) << desk.sway().tree();
    EXPECT_EQ(p.stderrText().find("800x600"), std::string::npos) << p.stderrText();
}

}  // namespace
