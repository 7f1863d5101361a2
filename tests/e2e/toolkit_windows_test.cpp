// End-to-end tests of windows and subwindows, through the winprobe test
// program: a top-level window 1 holding the chain 2 -> 3 -> 4 and a
// subwindow 5 beside it, each printing one line per callback.
#include "harness.h"
#include "popup_menus.h"
#include "probe_commands.h"
#include "wm.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qw::test;

namespace {

// The interface's published values the probe prints.
constexpr int kHidden = 0, kFullyRetained = 1, kNotVisible = 0, kVisible = 1;
constexpr int kCursorFirst = 0, kCursorLast = 19, kCursorCrosshair = 9;  // right arrow .. bottom-left corner
constexpr int kCursorInherit = 100, kCursorNone = 101, kCursorFullCrosshair = 102;

// Client-area offsets of the subwindows inside window 1.
const std::map<int, Point> kOffset = {{1, {0, 0}}, {2, {10, 10}}, {3, {20, 20}}, {4, {30, 30}}, {5, {260, 10}}};

int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The last value printed as "WORD ID VALUE" for each window id.
std::map<int, int> lastValues(const std::string& text, const std::string& word) {
    std::map<int, int> last;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string w;
        int id, value;
        if (fields >> w >> id >> value && w == word)
            last[id] = value;
    }
    return last;
}

class ToolkitWindows : public DesktopTest {
protected:
    Program& start(std::vector<std::string> args = {}) {
        Program& p = run("winprobe", std::move(args));
        probe_ = &p;
        top_ = x.waitForWindow("winprobe 1");
        EXPECT_TRUE(top_.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display 4 ") && p.waitForStdout("display 5 ")) << p.stdoutText();
        return p;
    }
    void send(const std::string& command) { sendCommand(*probe_, command); }
    std::string query(int id) { return queryLine(*probe_, id); }
    // winprobe on a server of the test's own, once window 1 shows `drawn`.
    std::unique_ptr<Program> startOn(XServer& server, std::optional<XWindow>& window,
                                     const std::string& drawn = "display 4 ") {
        auto p = std::make_unique<Program>(server, "winprobe");
        probe_ = p.get();
        window = server.waitForWindow("winprobe 1");
        EXPECT_TRUE(window) << p->stderrText();
        EXPECT_TRUE(window && p->waitForStdout(drawn)) << p->stdoutText();
        return p;
    }
    XWindow& top() { return *top_; }
    // Root position of (x, y) inside window id.
    Point rootPoint(int id, int wx, int wy) {
        Rect g = top().geometry();
        return Point{g.x + kOffset.at(id).x + wx, g.y + kOffset.at(id).y + wy};
    }
    void pointTo(int id, int wx, int wy) {
        Point p = rootPoint(id, wx, wy);
        x.movePointer(p.x, p.y);
    }

    Program* probe_ = nullptr;

private:
    std::optional<XWindow> top_;
};

TEST_F(ToolkitWindows, StatusAndDrawingFollowWhetherAWindowAndAllItsAncestorsCanBeSeen) {
    Program& p = start();
    struct Step {
        std::string command;
        std::map<int, int> status;  // windows that report, with their last status
    };
    const Step steps[] = {
        {"hide 4", {{4, kHidden}}},
        {"hide 2", {{2, kHidden}, {3, kHidden}}},  // 4 was hidden already
        {"show 2", {{2, kFullyRetained}, {3, kFullyRetained}}},  // 4 stays hidden
        {"iconify 1", {{1, kHidden}, {2, kHidden}, {3, kHidden}, {5, kHidden}}},
        {"show 1", {{1, kFullyRetained}, {2, kFullyRetained}, {3, kFullyRetained}, {5, kFullyRetained}}},
        {"show 4", {{4, kFullyRetained}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        size_t mark = p.stdoutSize();
        send(step.command);
        EXPECT_TRUE(waitUntil([&] {
            std::map<int, int> last = lastValues(p.stdoutSince(mark), "status");
            for (auto [id, status] : step.status)
                if (!last.count(id) || last[id] != status)
                    return false;
            return true;
        })) << p.stdoutSince(mark);
        send("query 1");  // one more turn of the loop for stray reports
        std::string out = p.stdoutSince(mark);
        std::map<int, int> status = lastValues(out, "status");
        std::map<int, int> visibility = lastValues(out, "visibility");
        for (int id = 1; id <= 5; ++id) {
            SCOPED_TRACE("window " + std::to_string(id));
            EXPECT_EQ(status.count(id), step.status.count(id)) << out;
            if (!step.status.count(id))
                continue;
            EXPECT_EQ(visibility[id], step.status.at(id) == kHidden ? kNotVisible : kVisible) << out;
        }
        // Hiding never passes through "covered", and nothing moved.
        for (int id = 1; id <= 5; ++id)
            EXPECT_EQ(countOf(out, "status " + std::to_string(id) + " 3\n"), 0) << out;
        EXPECT_EQ(out.find("position"), std::string::npos) << out;
    }

    // A redisplay posted while hidden waits until the window shows.
    send("hide 2");
    size_t mark = p.stdoutSize();
    send("redisplay 3");
    send("query 1");
    EXPECT_EQ(p.stdoutSince(mark).find("\ndisplay 3 "), std::string::npos) << p.stdoutSince(mark);
    send("show 2");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "\ndisplay 3 160 120")) << p.stdoutSince(mark);
    EXPECT_EQ(p.stderrText(), "");
}

TEST_F(ToolkitWindows, AnAnimatedIconifyHidesAtOnceAndMovesNothing) {
    x.stop();
    XServer animated(XServer::Options{.animateIconify = true});
    std::optional<XWindow> w;
    auto probe = startOn(animated, w, "display 5 ");
    ASSERT_TRUE(w);
    Program& p = *probe;
    Rect before = w->geometry();
    // Restored by the program, by the program with a raise, and by other
    // clients: mapped and raised directly, or activated through the window
    // manager. The frame grows back meanwhile; its passing places are no news.
    const std::vector<std::function<void()>> restores = {
        [&] { send("show 1"); },
        [&] {
            send("show 1");
            send("pop 1");
        },
        [&] {
            XMapWindow(animated.display(), w->id());
            XRaiseWindow(animated.display(), w->id());
            animated.sync();
        },
        [&] { w->activate(); },
    };
    for (size_t round = 0; round < restores.size(); ++round) {
        SCOPED_TRACE("restore " + std::to_string(round));
        size_t mark = p.stdoutSize();
        send("iconify 1");
        ASSERT_TRUE(waitUntil([&] { return w->wmState() == 3 && !w->viewable(); }));
        send("query 1");
        std::string out = p.stdoutSince(mark);
        for (int id = 1; id <= 5; ++id) {
            SCOPED_TRACE("window " + std::to_string(id));
            // Straight to hidden: the frame shrinking first covers nothing.
            std::string first = "status " + std::to_string(id) + " ";
            size_t at = out.find(first);
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_EQ(out.substr(at, first.size() + 2), first + "0\n") << out;
        }
        restores[round]();
        ASSERT_TRUE(w->waitViewable());
        EXPECT_TRUE(waitUntil([&] {
            std::map<int, int> last = lastValues(p.stdoutSince(mark), "status");
            return last.size() == 5 && std::all_of(last.begin(), last.end(), [](auto v) { return v.second == kFullyRetained; });
        })) << p.stdoutSince(mark);
        // Until the frame has settled where it was.
        ASSERT_TRUE(waitUntil([&] { return w->geometry() == before; }));
        send("query 1");
        EXPECT_EQ(p.stdoutSince(mark).find("position"), std::string::npos) << p.stdoutSince(mark);
        EXPECT_EQ(w->geometry(), before);
    }
}

TEST_F(ToolkitWindows, KeyRepeatIsIgnoredPerWindowAndNewWindowsRepeat) {
    Program& p = start();
    send("norepeat 1 1");
    EXPECT_NE(query(1).find(" norepeat 1 "), std::string::npos);
    EXPECT_NE(query(3).find(" norepeat 0 "), std::string::npos);
    send("create 3 20 20");  // window 6, inside the non-ignoring 3
    send("norepeat 3 1");
    send("create 1 20 20");  // window 7: its parent ignores repeats
    EXPECT_NE(query(6).find(" norepeat 0 "), std::string::npos);
    EXPECT_NE(query(7).find(" norepeat 0 "), std::string::npos);
    send("norepeat 3 0");
    ASSERT_TRUE(top().activate());

    // Keys go to the subwindow under the pointer; only the top-level drops repeats.
    struct Case {
        int window;
        Point at;
        bool repeats;
    };
    for (Case c : {Case{3, {100, 80}, true}, Case{1, {300, 200}, false}}) {
        SCOPED_TRACE("window " + std::to_string(c.window));
        pointTo(c.window, c.at.x, c.at.y);
        std::string press = "key " + std::to_string(c.window) + " 97 at " + std::to_string(c.at.x) + " " +
                            std::to_string(c.at.y) + " mods 0";
        size_t mark = p.stdoutSize();
        x.keyDown("a");
        // The server repeats a held key after about 0.7 s; ignored repeats
        // must stay away for as long as real ones take to arrive.
        bool repeated = waitUntil([&] { return countOf(p.stdoutSince(mark), press) >= 3; }, Millis{3000});
        x.keyUp("a");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "keyup " + std::to_string(c.window) + " 97"));
        EXPECT_EQ(repeated, c.repeats) << p.stdoutSince(mark);
        if (!c.repeats) {
            EXPECT_EQ(countOf(p.stdoutSince(mark), press), 1) << p.stdoutSince(mark);
        }
        EXPECT_EQ(countOf(p.stdoutSince(mark), "keyup "), 1) << p.stdoutSince(mark);
    }
}

TEST_F(ToolkitWindows, ThePointerIsInOneWindowAtATimeWithModifiersInEveryCallback) {
    Program& p = start();
    pointTo(1, 5, 200);
    ASSERT_TRUE(p.waitForStdout("entry 1 1 mods 0"));
    x.keyDown("Shift_L");
    // Into 2, 3 and 4 and back out, the innermost window at each step.
    size_t mark = p.stdoutSize();
    for (int id : {2, 3, 4, 3, 2, 1}) {
        pointTo(id, 5, 5);
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "passive " + std::to_string(id) + " 5 5 mods 1"))
            << p.stdoutSince(mark);
    }
    x.keyUp("Shift_L");
    std::string expected =
        "entry 1 0 mods 1\nentry 2 1 mods 1\n"
        "entry 2 0 mods 1\nentry 3 1 mods 1\n"
        "entry 3 0 mods 1\nentry 4 1 mods 1\n"
        "entry 4 0 mods 1\nentry 3 1 mods 1\n"
        "entry 3 0 mods 1\nentry 2 1 mods 1\n"
        "entry 2 0 mods 1\nentry 1 1 mods 1\n";
    std::string entries;
    std::istringstream in(p.stdoutSince(mark));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("entry ", 0) == 0)
            entries += line + "\n";
    EXPECT_EQ(entries, expected);

    // A menu opened and closed over one window is no crossing.
    pointTo(3, 130, 100);  // clear of 4
    ASSERT_TRUE(p.waitForStdout("entry 3 1 mods 0"));
    mark = p.stdoutSize();
    top().click(3, kOffset.at(3).x + 130, kOffset.at(3).y + 100);
    ASSERT_TRUE(waitForPopup(x, "one"));
    x.typeKey("Escape");
    ASSERT_TRUE(waitNoPopups(x));
    send("query 1");
    EXPECT_EQ(p.stdoutSince(mark).find("entry"), std::string::npos) << p.stdoutSince(mark);
    // Closed over another window: the window it came from is left.
    top().click(3, kOffset.at(3).x + 130, kOffset.at(3).y + 100);
    ASSERT_TRUE(waitForPopup(x, "one"));
    top().click(1, kOffset.at(5).x + 25, kOffset.at(5).y + 25);
    ASSERT_TRUE(waitNoPopups(x));
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "entry 5 1 mods 0")) << p.stdoutSince(mark);
    std::string out = p.stdoutSince(mark);
    EXPECT_NE(out.find("entry 3 0 mods 0\nentry 5 1 mods 0\n"), std::string::npos) << out;
    EXPECT_EQ(countOf(out, "entry "), 2) << out;
    // Closed over the desktop: the window is left.
    mark = p.stdoutSize();
    top().click(3, kOffset.at(5).x + 25, kOffset.at(5).y + 25);
    ASSERT_TRUE(waitForPopup(x, "one"));
    x.movePointer(x.screen().width - 20, x.screen().height - 20);
    x.buttonDown(1);
    x.buttonUp(1);
    ASSERT_TRUE(waitNoPopups(x));
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "entry 5 0 mods 0")) << p.stdoutSince(mark);
    send("query 1");
    EXPECT_EQ(countOf(p.stdoutSince(mark), "entry "), 1) << p.stdoutSince(mark);
    EXPECT_EQ(p.stderrText(), "");
}

// The cursor image shown now, with its width and height at the end.
std::vector<unsigned long> cursorImage(Display* dpy) {
    XFixesCursorImage* image = XFixesGetCursorImage(dpy);
    if (!image)
        return {};
    std::vector<unsigned long> pixels(image->pixels, image->pixels + image->width * image->height);
    pixels.push_back(image->width);
    pixels.push_back(image->height);
    XFree(image);
    return pixels;
}

TEST_F(ToolkitWindows, EveryCursorShapeShowsItsOwnImageAndInheritShowsTheParents) {
    int eventBase, errorBase, major = 4, minor = 0;
    ASSERT_TRUE(XFixesQueryExtension(x.display(), &eventBase, &errorBase));
    XFixesQueryVersion(x.display(), &major, &minor);
    start();
    EXPECT_NE(query(3).find(" cursor " + std::to_string(kCursorInherit) + " "), std::string::npos) << query(3);
    pointTo(4, 40, 30);
    auto shownBecomes = [&](const std::vector<unsigned long>& image) {
        return waitUntil([&] { return cursorImage(x.display()) == image; });
    };
    auto settle = [&] {  // the image once two reads in a row agree
        std::vector<unsigned long> a, b = cursorImage(x.display());
        waitUntil([&] {
            a = b;
            b = cursorImage(x.display());
            return a == b;
        });
        return b;
    };
    const std::vector<unsigned long> rootImage = settle();

    // Shapes set on 2 show through 3 and 4, which inherit.
    std::map<std::vector<unsigned long>, int> seen;
    std::vector<int> shapes;
    for (int shape = kCursorFirst; shape <= kCursorLast; ++shape)
        shapes.push_back(shape);
    shapes.push_back(kCursorFullCrosshair);
    std::vector<unsigned long> before = rootImage;
    for (int shape : shapes) {
        SCOPED_TRACE("shape " + std::to_string(shape));
        send("cursor 2 " + std::to_string(shape));
        // Each shape differs from the one before it.
        EXPECT_TRUE(waitUntil([&] { return cursorImage(x.display()) != before; }, Millis{5000}));
        std::vector<unsigned long> image = settle();
        if (shape == kCursorFullCrosshair)
            EXPECT_EQ(seen[image], kCursorCrosshair);  // drawn with the plain crosshair
        else
            EXPECT_EQ(seen.count(image), 0u) << "same image as shape " << seen[image];
        seen.emplace(image, shape);
        before = image;
        EXPECT_NE(query(2).find(" cursor " + std::to_string(shape) + " "), std::string::npos);
    }

    // None: nothing visible. Inherit on 2 again: the root's cursor.
    send("cursor 4 " + std::to_string(kCursorNone));
    EXPECT_TRUE(waitUntil([&] {
        std::vector<unsigned long> image = cursorImage(x.display());
        return !image.empty() && std::all_of(image.begin(), image.end() - 2, [](unsigned long px) { return (px >> 24) == 0; });
    }));
    send("cursor 4 " + std::to_string(kCursorInherit));
    send("cursor 2 " + std::to_string(kCursorInherit));
    EXPECT_TRUE(shownBecomes(rootImage));
    EXPECT_EQ(probe_->stderrText(), "");
}

// Direct children of `parent`, bottom to top, as X ids.
std::vector<unsigned long> stacking(Display* dpy, unsigned long parent) {
    ::Window root, up, *children = nullptr;
    unsigned n = 0;
    std::vector<unsigned long> out;
    if (XQueryTree(dpy, parent, &root, &up, &children, &n)) {
        out.assign(children, children + n);
        XFree(children);
    }
    return out;
}

// The child of the root holding window w (its frame under a window manager).
unsigned long topAncestor(Display* dpy, unsigned long w) {
    for (;;) {
        ::Window root, up, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &up, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (up == root)
            return w;
        w = up;
    }
}

bool below(const std::vector<unsigned long>& order, unsigned long a, unsigned long b) {
    auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    return ia != order.end() && ib != order.end() && ia < ib;
}

TEST_F(ToolkitWindows, PopAndPushRestackTopLevelWindowsAndSiblingSubwindows) {
    start({"two"});
    auto second = x.waitForWindow("winprobe 6");
    ASSERT_TRUE(second);
    Display* dpy = x.display();
    unsigned long frame1 = topAncestor(dpy, top().id()), frame6 = topAncestor(dpy, second->id());
    // The subwindows 2 and 5 are the children of window 1, in creation order.
    std::vector<unsigned long> subs = stacking(dpy, top().id());
    ASSERT_EQ(subs.size(), 2u);
    unsigned long sub2 = subs[0], sub5 = subs[1];

    struct Step {
        std::string command;
        unsigned long parent, lower, upper;
    };
    const Step steps[] = {
        {"pop 1", 0, frame6, frame1},  {"push 1", 0, frame1, frame6}, {"pop 1", 0, frame6, frame1},
        {"pop 2", top().id(), sub5, sub2}, {"push 2", top().id(), sub2, sub5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        send(step.command);
        unsigned long parent = step.parent ? step.parent : DefaultRootWindow(dpy);
        EXPECT_TRUE(waitUntil([&] { return below(stacking(dpy, parent), step.lower, step.upper); }));
    }
}

// Asks the window manager, as a pager would, to add or remove a state.
void sendNetWmState(XServer& x, unsigned long window, bool add, const char* state) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(x.display(), "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = add ? 1 : 0;
    ev.xclient.data.l[1] = long(XInternAtom(x.display(), state, False));
    ev.xclient.data.l[3] = 2;  // from a pager or the user
    XSendEvent(x.display(), DefaultRootWindow(x.display()), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &ev);
    x.sync();
}

TEST_F(ToolkitWindows, FullScreenFollowsTheWindowManagerAndLeavingRestoresThePlace) {
    Program& p = start();
    Rect before = top().geometry();
    Rect screen = x.screen();
    auto fullScreen = [&] {
        auto states = top().netWmState();
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
    };
    size_t mark = p.stdoutSize();
    send("full 1");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 " + std::to_string(screen.width) + " " +
                                               std::to_string(screen.height)))
        << p.stdoutSince(mark);
    EXPECT_TRUE(fullScreen());
    EXPECT_NE(query(1).find("full 1 norepeat 0 frame 0 0 "), std::string::npos) << query(1);

    mark = p.stdoutSize();
    send("togglefull 1");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 320 240")) << p.stdoutSince(mark);
    EXPECT_TRUE(waitUntil([&] { return top().geometry() == before; })) << top().geometry().x;
    EXPECT_NE(query(1).find(" full 0 "), std::string::npos) << query(1);

    // The user leaves full screen through the window manager: the toggle
    // then enters it again.
    send("full 1");
    ASSERT_TRUE(waitUntil(fullScreen));
    sendNetWmState(x, top().id(), false, "_NET_WM_STATE_FULLSCREEN");
    ASSERT_TRUE(waitUntil([&] { return !fullScreen(); }));
    EXPECT_TRUE(waitUntil([&] { return query(1).find(" full 0 ") != std::string::npos; }));
    send("togglefull 1");
    EXPECT_TRUE(waitUntil(fullScreen));

    // A subwindow has no screen to fill: one warning and nothing else.
    mark = p.stdoutSize();
    size_t errors = p.stderrSize();
    for (const char* command : {"full 3", "togglefull 3", "iconify 3"})
        send(command);
    EXPECT_EQ(p.stdoutSince(mark).find("reshape 3"), std::string::npos) << p.stdoutSince(mark);
    std::string warnings = p.stderrSince(errors);
    EXPECT_EQ(countOf(warnings, "\n"), 3) << warnings;
    EXPECT_EQ(countOf(warnings, "window 3 is a subwindow"), 3) << warnings;
}

TEST_F(ToolkitWindows, LeavingFullScreenAfterTheWindowManagerWentAwayRestoresThePlace) {
    x.stop();
    // Entered by the program, or by the user through the window manager.
    for (bool byProgram : {true, false}) {
        SCOPED_TRACE(byProgram ? "by the program" : "through the window manager");
        XServer server;
        std::optional<XWindow> w;
        auto probe = startOn(server, w);
        ASSERT_TRUE(w);
        Program& p = *probe;
        Rect before = w->geometry();
        size_t mark = p.stdoutSize();
        if (byProgram)
            send("full 1");
        else
            sendNetWmState(server, w->id(), true, "_NET_WM_STATE_FULLSCREEN");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 1280 1024")) << p.stdoutSince(mark);
        ASSERT_EQ(kill(server.windowManagerPid(), SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return !waitForWindowManager(server.display(), Millis{50}); }));
        mark = p.stdoutSize();
        send("leavefull 1");
        EXPECT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 320 240")) << p.stdoutSince(mark);
        EXPECT_TRUE(waitUntil([&] { return w->geometry() == before; })) << w->geometry().width;
    }
}

TEST_F(ToolkitWindows, FullScreenWithoutAWindowManagerCoversTheScreenAndLeavingRestores) {
    x.stop();
    XServer bare(XServer::Options{.windowManager = false});
    std::optional<XWindow> w;
    auto probe = startOn(bare, w, "display 1 ");
    ASSERT_TRUE(w);
    Program& p = *probe;
    Rect before = w->geometry();
    EXPECT_NE(p.stdoutText().find("position 1 40 40\n"), std::string::npos) << p.stdoutText();  // no frame
    size_t mark = p.stdoutSize();
    send("full 1");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 1280 1024")) << p.stdoutSince(mark);
    EXPECT_TRUE(waitUntil([&] { return w->geometry() == bare.screen(); }));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(bare.display(), w->id(), &a));
    EXPECT_TRUE(a.override_redirect);
    mark = p.stdoutSize();
    send("leavefull 1");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 320 240")) << p.stdoutSince(mark);
    EXPECT_TRUE(waitUntil([&] { return w->geometry() == before; }));
    EXPECT_NE(query(1).find(" full 0 norepeat 0 frame 0 0 "), std::string::npos) << query(1);
}

TEST_F(ToolkitWindows, PositionsAreFrameCornersForTopLevelWindowsAndParentPlacesForSubwindows) {
    Program& p = start();
    auto extents = top().frameExtents();
    ASSERT_TRUE(extents);
    Rect g = top().geometry();
    EXPECT_TRUE(p.waitForStdout("position 1 " + std::to_string(g.x - extents->left) + " " +
                                std::to_string(g.y - extents->top) + "\n"))
        << p.stdoutText();
    size_t mark = p.stdoutSize();
    send("move 1 200 150");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "position 1 " + std::to_string(200 - extents->left) + " " +
                                               std::to_string(150 - extents->top) + "\n"))
        << p.stdoutSince(mark);
    EXPECT_TRUE(waitUntil([&] { return top().geometry().x == 200 && top().geometry().y == 150; }));
    EXPECT_NE(query(1).find("at 200 150 "), std::string::npos) << query(1);
    send("move 3 40 30");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "position 3 40 30\n")) << p.stdoutSince(mark);
    EXPECT_NE(query(3).find("at 40 30 "), std::string::npos) << query(3);
    // Resized in place, or hidden and shown again in the same place: no position.
    mark = p.stdoutSize();
    send("reshape 2 200 150");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "reshape 2 200 150"));
    send("hide 1");
    ASSERT_TRUE(top().waitUnviewable());
    send("show 1");
    ASSERT_TRUE(top().waitViewable());
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "status 1 1"));
    send("query 1");
    EXPECT_EQ(p.stdoutSince(mark).find("position"), std::string::npos) << p.stdoutSince(mark);
    // Resized while iconic: the reshape comes with the restore, still in place.
    send("iconify 1");
    ASSERT_TRUE(waitUntil([&] { return top().wmState() == 3; }));
    mark = p.stdoutSize();
    send("reshape 1 300 220");
    send("show 1");
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 300 220")) << p.stdoutSince(mark);
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "status 1 1"));
    send("query 1");
    EXPECT_EQ(p.stdoutSince(mark).find("position"), std::string::npos) << p.stdoutSince(mark);
    EXPECT_NE(query(1).find("at 200 150 size 300 220 "), std::string::npos) << query(1);
}

TEST_F(ToolkitWindows, BadRequestsAreWarningsAndCallbacksMayDestroyTheirOwnWindows) {
    Program& p = start();
    struct Case {
        std::string command, warning;
    };
    const Case cases[] = {
        {"destroy 99", "glutDestroyWindow: no window with id 99"},
        {"hide 99", "glutSetWindow: no window with id 99"},
        {"reshape 2 0 10", "glutReshapeWindow: invalid size 0x10 (1 to 16384 each), ignored"},
        {"reshape 1 10 -1", "glutReshapeWindow: invalid size 10x-1 (1 to 16384 each), ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        size_t errors = p.stderrSize();
        send(c.command);
        EXPECT_NE(p.stderrSince(errors).find(c.warning + "\n"), std::string::npos) << p.stderrSince(errors);
    }
    // No overlays: one warning, and the queries say so.
    size_t errors = p.stderrSize();
    size_t mark = p.stdoutSize();
    send("overlay 3");
    EXPECT_NE(p.stdoutSince(mark).find("overlay possible 0 has 0 layer normal 1\n"), std::string::npos);
    std::string warned = p.stderrSince(errors);
    EXPECT_EQ(countOf(warned, "\n"), 1) << warned;
    EXPECT_NE(warned.find("glutEstablishOverlay: overlays are not available\n"), std::string::npos) << warned;
    // A subwindow asked for at size 0 is 1x1.
    send("create 4 0 0");
    EXPECT_NE(query(6).find(" size 1 1 "), std::string::npos) << query(6);

    // A key callback destroys its own window, then one its parent and with
    // it the parent's subwindows; no close callback runs for either.
    ASSERT_TRUE(top().activate());
    mark = p.stdoutSize();
    pointTo(5, 25, 25);
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "passive 5 25 25"));
    x.typeKey("x");
    ASSERT_TRUE(waitUntil([&] { return query(1).find(" children 1") != std::string::npos; })) << query(1);
    pointTo(4, 40, 30);
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "passive 4 40 30"));
    x.typeKey("p");
    EXPECT_TRUE(waitUntil([&] { return query(2).find(" children 0") != std::string::npos; })) << query(2);
    errors = p.stderrSize();
    send("query 3");
    EXPECT_NE(p.stderrSince(errors).find("no window with id 3"), std::string::npos);
    EXPECT_EQ(p.stdoutSince(mark).find("close"), std::string::npos) << p.stdoutSince(mark);

    // The window manager's close is the top-level's alone; then no window is left.
    top().closeFromWindowManager();
    EXPECT_TRUE(p.waitForStdoutAfter(mark, "close 1\nloop returned\n")) << p.stdoutSince(mark);
    EXPECT_EQ(countOf(p.stdoutSince(mark), "close "), 1) << p.stdoutSince(mark);
    EXPECT_EQ(p.waitForExit(), exitedWith(0));

    // An unknown parent is an error through the handler: status 1.
    Program& q = start();
    q.writeStdin("create 42 10 10\n");
    EXPECT_EQ(q.waitForExit(), exitedWith(1));
    EXPECT_NE(q.stderrText().find("glutCreateSubWindow: no window with id 42"), std::string::npos) << q.stderrText();
}

TEST_F(ToolkitWindows, ANewWindowTakesNothingMeantForTheOneItReplaced) {
    Program& p = start({"two", "replace"});
    auto second = x.waitForWindow("winprobe 6");
    ASSERT_TRUE(second);
    Display* dpy = x.display();
    // A key that replaces window 6, and a move and resize of window 6 that
    // arrive together with it.
    size_t mark = p.stdoutSize();
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.window = second->id();
    key.xkey.root = DefaultRootWindow(dpy);
    key.xkey.keycode = XKeysymToKeycode(dpy, XStringToKeysym("r"));
    key.xkey.same_screen = True;
    XEvent configure{};
    configure.xconfigure.type = ConfigureNotify;
    configure.xconfigure.event = configure.xconfigure.window = second->id();
    configure.xconfigure.x = 500;
    configure.xconfigure.y = 400;
    configure.xconfigure.width = 210;
    configure.xconfigure.height = 160;
    XSendEvent(dpy, second->id(), False, KeyPressMask, &key);
    XSendEvent(dpy, second->id(), False, StructureNotifyMask, &configure);
    XSync(dpy, False);
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "replaced 6 by ")) << p.stdoutSince(mark);
    auto replacement = x.waitForWindow("winprobe replacement");
    ASSERT_TRUE(replacement);
    send("query 1");
    std::string out = p.stdoutSince(mark);
    int now = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + out.find("replaced 6 by "), "replaced 6 by %d", &now), 1);
    EXPECT_NE(now, 6) << out;  // not while events for window 6 were still being delivered
    std::string after = out.substr(out.find("replaced 6 by "));
    EXPECT_EQ(after.find(" 210 160"), std::string::npos) << after;
    auto extents = top().frameExtents();
    ASSERT_TRUE(extents);
    EXPECT_EQ(after.find("position " + std::to_string(now) + " " + std::to_string(500 - extents->left) + " " +
                         std::to_string(400 - extents->top) + "\n"),
              std::string::npos)
        << after;

    // Closing a window whose close callback replaces it leaves the
    // replacement alone.
    mark = p.stdoutSize();
    top().closeFromWindowManager();
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "replaced 1 by ")) << p.stdoutSince(mark);
    out = p.stdoutSince(mark);
    ASSERT_EQ(std::sscanf(out.c_str() + out.find("replaced 1 by "), "replaced 1 by %d", &now), 1);
    EXPECT_EQ(x.windowsTitled("winprobe replacement").size(), 2u);
    EXPECT_NE(query(now).find("query " + std::to_string(now) + " at "), std::string::npos) << p.stdoutSince(mark);
    EXPECT_EQ(p.stdoutSince(mark).find("loop returned"), std::string::npos) << p.stdoutSince(mark);
    EXPECT_TRUE(p.running());
    EXPECT_EQ(p.stderrText(), "");
}

TEST_F(ToolkitWindows, AnEnlargedWindowIsDrawnAtItsNewSize) {
    Program& p = start();
    for (Point size : {Point{700, 560}, Point{420, 300}, Point{900, 700}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        size_t mark = p.stdoutSize();
        send("reshape 1 " + std::to_string(size.x) + " " + std::to_string(size.y));
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "reshape 1 " + std::to_string(size.x) + " " + std::to_string(size.y)));
        // Right of and below the subwindows, all of it is window 1's blue.
        Rect right{320, 0, size.x - 320, size.y};
        EXPECT_TRUE(waitUntil([&] {
            Image shot = top().grab();
            return shot.width() == size.x && shot.count(Rgb{0, 0, 255}, 8, right) == right.width * right.height;
        })) << "window not drawn at its new size";
    }
}

}  // namespace
