// geomprobe: what it reports about its window and child window, held against
// the client and frame windows as the X server has them, around moves,
// resizes, hiding, iconifying and full screen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

// After the test headers: Xlib defines macros (None, Bool) they would trip on.
#include <X11/Xlib.h>

namespace qw::test {
namespace {

// The keys go to the window under the pointer; this corner of the main
// window stays clear of the child whatever the main window's size.
constexpr Point kClear{10, 190};

std::string format(const char* fmt, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

std::string mainReport(const Rect& client, const FrameExtents& frame) {
    char text[160];
    std::snprintf(text, sizeof text, "main  window %dx%d, top-left of client at: (%d,%d), of window at: (%d,%d)",
                  client.width, client.height, client.x, client.y, client.x - int(frame.left),
                  client.y - int(frame.top));
    return text;
}

std::string childReport(const Rect& relative) {
    char text[160];
    std::snprintf(text, sizeof text, "child window %dx%d, top-left of client at: (%d,%d), relative to parent",
                  relative.width, relative.height, relative.x, relative.y);
    return text;
}

std::string mainPosition(const Rect& client, const FrameExtents& frame) {
    return format("position, top-left (non-client) of main: (%d,%d)", client.x - int(frame.left),
                  client.y - int(frame.top));
}

// Root position of the window manager's frame around `client`: its
// ancestor that is a child of the root (the client itself without a frame).
Point frameOrigin(const XWindow& client) {
    Display* d = client.display();
    Window w = client.id(), root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    while (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        if (kids)
            XFree(kids);
        if (parent == root || parent == 0)
            break;
        w = parent;
    }
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    return Point{x, y};
}

// Client area of the one child of `main`, relative to the main window's.
std::optional<Rect> childOf(const XWindow& main) {
    auto kids = main.children();
    if (kids.size() != 1)
        return {};
    Rect m = main.geometry(), c = kids[0].geometry();
    return Rect{c.x - m.x, c.y - m.y, c.width, c.height};
}

std::vector<std::string> linesStarting(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

// geomprobe's report lines, as the tests wait for them.
class Reports {
protected:
    size_t mark() const { return reporter_->stdoutSize(); }
    std::vector<std::string> linesSince(size_t mark) const {
        std::string text = reporter_->stdoutSince(mark);
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    }
    // Waits until a line equal to `line` comes after `mark`.
    bool waitLine(size_t mark, const std::string& line, Millis timeout = kDefaultTimeout) const {
        return waitUntil(
            [&] {
                for (const std::string& l : linesSince(mark))
                    if (l == line)
                        return true;
                return false;
            },
            timeout);
    }

    Program* reporter_ = nullptr;
};

class Geomprobe : public DesktopTest, protected Reports {
protected:
    void start(const XServer& server) {
        program_ = std::make_unique<Program>(server, "geomprobe");
        reporter_ = program_.get();
        auto w = server.waitForWindow("test");
        ASSERT_TRUE(w.has_value()) << "no geomprobe window";
        main_ = *w;
        ASSERT_TRUE(program_->waitForStdout("main  window")) << program_->stdoutText();
        if (server.hasWindowManager()) {
            ASSERT_TRUE(main_->activate());
        }
        main_->movePointer(kClear.x, kClear.y);
    }
    void start() { start(x); }

    FrameExtents frame() const { return main_->frameExtents().value_or(FrameExtents{}); }

    std::unique_ptr<Program> program_;
    std::optional<XWindow> main_;
};

TEST_F(Geomprobe, FirstLineReportsAndPositionAgainstTheServer) {
    for (bool wm : {true, false}) {
        SCOPED_TRACE(wm ? "with a window manager" : "without");
        std::optional<XServer> bare;
        if (!wm)
            bare.emplace(XServer::Options{.windowManager = false});
        start(wm ? x : *bare);
        ASSERT_FALSE(HasFatalFailure());
        FrameExtents f = frame();
        if (wm) {
            EXPECT_GT(f.top, 0) << "openbox draws a title bar";
        }
        std::vector<std::string> lines = program_->stdoutLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(format("default window style border: %dpx, caption: %dpx", int(f.left), int(f.top)), lines[0]);
        EXPECT_EQ("main window id: 1", lines[1]);
        Rect client = main_->geometry();
        EXPECT_EQ((Rect{150, 250, 200, 200}), client);
        EXPECT_TRUE(program_->waitForStdout(mainReport(client, f))) << program_->stdoutText();
        EXPECT_EQ((std::vector<std::string>{mainPosition(client, f)}), linesStarting(lines, "position"));
        Point frameAt = frameOrigin(*main_);
        EXPECT_EQ(format("position, top-left (non-client) of main: (%d,%d)", frameAt.x, frameAt.y),
                  linesStarting(lines, "position").at(0))
            << "the frame's corner as the server has it";
        EXPECT_EQ((std::vector<std::string>{"reshape main, client area: 200x200"}), linesStarting(lines, "reshape"));
        program_.reset();
    }
}

TEST_F(Geomprobe, IconifiedItTakesItsNewTitlesAndStaysWhereItWas) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    size_t m = mark();
    x.typeKey("i");
    ASSERT_TRUE(waitUntil([&] { return main_->wmState() == 3; })) << "not iconic";
    ASSERT_TRUE(waitLine(m, "windowstatus (win 1): 0")) << program_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return main_->title() == "new test title"; })) << main_->title();
    EXPECT_EQ("new icon title", main_->iconTitle());
    EXPECT_EQ(3, main_->wmState()) << "re-titled, and still iconic";
    EXPECT_EQ((std::vector<std::string>{"windowstatus (win 1): 0"}),
              linesStarting(linesSince(m), "windowstatus"))
        << "hidden at once, no fully-covered first";

    ASSERT_TRUE(main_->activate()) << "restore";
    ASSERT_TRUE(waitUntil([&] {
        auto status = linesStarting(linesSince(m), "windowstatus");
        return status.back() == "windowstatus (win 1): 1";
    })) << program_->stdoutSince(m);
    FrameExtents f = frame();
    Rect client{150, 250, 200, 200};
    EXPECT_EQ(client, main_->geometry());
    size_t after = mark();
    ASSERT_TRUE(waitLine(after, mainReport(client, f)));
    EXPECT_TRUE(linesStarting(linesSince(m), "position").empty()) << program_->stdoutSince(m);
}

TEST_F(Geomprobe, FullScreenOnAndOffWithoutAWindowManager) {
    XServer bare(XServer::Options{.windowManager = false});
    start(bare);
    ASSERT_FALSE(HasFatalFailure());
    auto shownAs = [&](const Rect& r) {
        for (const XWindow& w : titledWindows(bare.display()))
            if (w.title() == "test" && w.viewable() && w.geometry() == r)
                return true;
        return false;
    };
    const Rect screen = bare.screen(), placed{150, 250, 200, 200};
    for (const Rect& want : {screen, placed}) {
        size_t m = mark();
        bare.typeKey("f");
        ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", want.width, want.height)))
            << program_->stdoutSince(m);
        ASSERT_TRUE(waitUntil([&] { return shownAs(want); })) << "not shown at " << want;
        ASSERT_TRUE(waitLine(mark(), mainReport(want, FrameExtents{}))) << program_->stdoutSince(m);
    }
    program_.reset();
}

// What a user does through the window manager: _NET_WM_STATE change asked
// for the client (1 add, 0 remove), as a pager or a title-bar menu would.
void askFullScreen(const XServer& server, const XWindow& w, bool on) {
    Display* d = server.display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w.id();
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 2;  // a user's request
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    server.sync();
}

TEST_F(Geomprobe, TheToggleFollowsAFullScreenLeftThroughTheWindowManager) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    Rect screen = x.screen();
    size_t m = mark();
    x.typeKey("f");
    ASSERT_TRUE(waitUntil([&] { return main_->geometry() == screen; }));
    askFullScreen(x, *main_, false);
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 200x200")) << program_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return main_->geometry() == Rect{150, 250, 200, 200}; })) << main_->geometry();
    // Left by the user, so the next toggle goes full screen again.
    m = mark();
    ASSERT_TRUE(main_->activate());
    main_->movePointer(kClear.x, kClear.y);
    x.typeKey("f");
    ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", screen.width, screen.height)))
        << program_->stdoutSince(m);
    EXPECT_TRUE(waitUntil([&] { return main_->geometry() == screen; })) << main_->geometry();
}

// The cases whose reports are the toolkit's own on every backend, with no
// frame under headless and Wayland, and top-level positions reported as
// (0,0) where programs cannot place them. What shows is read off the screen
// by colour; under X11 it is held against the server's windows too.
constexpr Rgb kMainClear{51, 0, 0}, kChildClear{0, 51, 0}, kChildSquare{128, 128, 128};

bool isMain(Rgb c) { return near(c, kMainClear, 8); }
bool isChild(Rgb c) { return near(c, kChildClear, 8) || near(c, kChildSquare, 8); }

class GeomprobeOnAll : public BackendTest, protected Reports {
protected:
    void start() {
        reporter_ = &run("geomprobe");
        ASSERT_NO_FATAL_FAILURE(findMain());
        ASSERT_TRUE(reporter_->waitForStdout("main  window")) << reporter_->stdoutText();
    }
    // The main window, raised with the pointer over its clear corner. Under
    // Wayland a window shown again is a new one in the compositor's tree.
    void findMain() {
        auto w = desk.waitForWindow("test", kPlaced);
        ASSERT_TRUE(w.has_value()) << "no geomprobe window";
        main_ = *w;
        ASSERT_TRUE(main_->activate());
        main_->movePointer(kClear.x, kClear.y);
    }
    FrameExtents frame() const {
        const XWindow* xw = main_->x11();
        return xw ? xw->frameExtents().value_or(FrameExtents{}) : FrameExtents{};
    }
    // The main window's client area as geomprobe reports it.
    Rect reported(const Rect& client) const {
        return desk.differences().placesTopLevels ? client : Rect{0, 0, client.width, client.height};
    }
    Rect screen() {
        if (desk.backend() == Backend::X11)
            return desk.x11().screen();
        return desk.wayland() ? desk.sway().output() : Rect{0, 0, 1280, 1024};
    }
    // Where each window shows on the screen, found by its colours.
    std::optional<Rect> mainOnScreen() { return desk.grabScreen().boundingBox(isMain); }
    std::optional<Rect> childOnScreen() { return desk.grabScreen().boundingBox(isChild); }
    bool shows(bool (*colour)(Rgb)) { return desk.grabScreen().boundingBox(colour).has_value(); }
    // Whether the screen shows none of `colours` while the program says
    // window 1 is hidden (its status 0 line after `mark` came, its status 1
    // line not yet): true once a look shows it gone. A compositor may show
    // the window a little longer, but a look begun half a second after the
    // hide and over before the window came back must not show it. On a
    // loaded machine one look may take longer than the program's two
    // seconds; then the status lines alone are left.
    bool hiddenWhileSaid(size_t mark, std::initializer_list<bool (*)(Rgb)> colours, std::string& why) {
        const std::string hidden = "windowstatus (win 1): 0", back = "windowstatus (win 1): 1";
        if (!waitLine(mark, hidden)) {
            why = "no hide reported";
            return false;
        }
        const auto hiddenAt = std::chrono::steady_clock::now();
        auto cameBack = [&] {
            std::vector<std::string> lines = linesSince(mark);
            return std::find(lines.begin(), lines.end(), back) != lines.end();
        };
        bool seenGone = false, seenWhenItMustNot = false;
        waitUntil([&] {
            if (cameBack())
                return true;
            const bool late = std::chrono::steady_clock::now() - hiddenAt >= Millis{500};
            Image screen = desk.grabScreen();
            if (cameBack())
                return true;  // back before the look was over: it proves nothing
            bool shown = false;
            for (auto colour : colours)
                shown = shown || screen.boundingBox(colour).has_value();
            seenGone = !shown;
            seenWhenItMustNot = shown && late;
            return seenGone || seenWhenItMustNot;
        });
        if (seenWhenItMustNot)
            why = "shown half a second after the hide";
        else if (!seenGone && !cameBack())
            why = "neither gone nor reported back";
        return !seenWhenItMustNot && (seenGone || cameBack());
    }
    // Whether the main window shows as `client` (its size alone where the
    // compositor places it).
    bool mainShowsAs(const Rect& client) {
        std::optional<Rect> at = mainOnScreen();
        if (!at)
            return false;
        return desk.differences().placesTopLevels ? *at == client
                                                  : at->width == client.width && at->height == client.height;
    }
    // The child's client area relative to the main window's: under X11 its
    // X window's, elsewhere the part of it that shows.
    std::optional<Rect> child() {
        if (const XWindow* xw = main_->x11())
            return childOf(*xw);
        Image shot = desk.grabScreen();
        std::optional<Rect> c = shot.boundingBox(isChild), m = shot.boundingBox(isMain);
        if (!c || !m)
            return {};
        return Rect{c->x - m->x, c->y - m->y, c->width, c->height};
    }
    // Whether the child stands at `place`, which shows as far as the main
    // window's `size` reaches.
    bool childAt(const Rect& place, Point size = {200, 200}) {
        std::optional<Rect> c = child();
        if (main_->x11() || !c)
            return c == place;
        return *c == Rect{place.x, place.y, std::min(place.width, size.x - place.x),
                          std::min(place.height, size.y - place.y)};
    }
    // Opens the child with c and waits until it shows where it should: only
    // then does the pointer over it reach it (a compositor gives a surface
    // the pointer when the pointer moves onto its picture).
    void openChild(const Rect& expected = Rect{70, 70, 60, 60}) {
        size_t m = mark();
        desk.typeKey("c");
        ASSERT_TRUE(waitLine(m, "windowstatus (win 2): 1")) << reporter_->stdoutSince(m);
        ASSERT_TRUE(waitUntil([&] { return childAt(expected); })) << child().value_or(Rect{});
    }
    // Types `key` and waits for the geometry report to show `report` after it.
    void keyThenReport(const char* key, const std::string& report) {
        size_t m = mark();
        desk.typeKey(key);
        EXPECT_TRUE(waitLine(m, report)) << "after " << key << ":\n" << reporter_->stdoutSince(m);
    }

    static constexpr Rect kPlaced{150, 250, 200, 200};
    std::optional<ScreenWindow> main_;
};

TEST_P(GeomprobeOnAll, MainWindowMovesAndResizesBetweenTwoGeometries) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    FrameExtents f = frame();
    struct Step {
        const char* key;
        const char* message;  // "" : none
        Rect client;
        bool moves, resizes;
    };
    const Step steps[] = {
        {"M", "main window position", {600, 300, 200, 200}, true, false},
        {"r", "main window resize", {600, 300, 600, 300}, false, true},
        {"m", "main window position", {300, 300, 600, 300}, true, false},
        {"R", "main window resize", {300, 300, 300, 300}, false, true},
        {"d", "", {600, 300, 600, 300}, true, true},
        {"D", "", {300, 300, 300, 300}, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        size_t m = mark();
        desk.typeKey(s.key);
        const Rect told = reported(s.client);
        // Not moved where moves are refused: the message is the sign the key was taken.
        ASSERT_TRUE(*s.message ? waitLine(m, s.message) : waitLine(m, format("reshape main, client area: %dx%d",
                                                                            s.client.width, s.client.height)))
            << reporter_->stdoutSince(m);
        ASSERT_TRUE(waitLine(m, mainReport(told, f))) << reporter_->stdoutSince(m);
        const XWindow* xw = main_->x11();
        if (xw) {
            ASSERT_TRUE(waitUntil([&] { return xw->geometry() == s.client; })) << xw->geometry();
        }
        ASSERT_TRUE(waitUntil([&] { return mainShowsAs(s.client); })) << mainOnScreen().value_or(Rect{});
        // The report after the change, so everything the change printed is in.
        size_t after = mark();
        ASSERT_TRUE(waitLine(after, mainReport(told, f)));
        std::vector<std::string> lines = linesSince(m);
        std::vector<std::string> want;
        if (*s.message)
            want.push_back(s.message);
        EXPECT_EQ(want, linesStarting(lines, "main window")) << "the key's message";
        const bool moved = s.moves && desk.differences().placesTopLevels;
        EXPECT_EQ(moved ? std::vector<std::string>{mainPosition(s.client, f)} : std::vector<std::string>{},
                  linesStarting(lines, "position"));
        if (xw) {
            EXPECT_EQ((Point{s.client.x - int(f.left), s.client.y - int(f.top)}), frameOrigin(*xw))
                << "the frame as the server has it";
        }
        EXPECT_EQ(s.resizes ? std::vector<std::string>{format("reshape main, client area: %dx%d", s.client.width,
                                                              s.client.height)}
                            : std::vector<std::string>{},
                  linesStarting(lines, "reshape"));
    }
    // One warning for all the refused moves.
    EXPECT_EQ(desk.differences().placesTopLevels ? 0u : 1u, reporter_->stderrLines().size())
        << reporter_->stderrText();
}

TEST_P(GeomprobeOnAll, FullScreenOrIconifyOfTheChildIsAWarningAlone) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(openChild());
    main_->movePointer(100, 100);  // over the child: the keys act on it
    for (const char* key : {"f", "i"}) {
        SCOPED_TRACE(key);
        size_t errors = reporter_->stderrLines().size();
        size_t m = mark();
        desk.typeKey(key);
        ASSERT_TRUE(reporter_->waitForStderr([&](const std::string&) {
            return reporter_->stderrLines().size() == errors + 1;
        })) << reporter_->stderrText();
        EXPECT_NE(std::string::npos, reporter_->stderrLines().back().find("subwindow")) << reporter_->stderrText();
        ASSERT_TRUE(waitLine(mark(), childReport({70, 70, 60, 60}))) << reporter_->stdoutSince(m);
        if (const XWindow* xw = main_->x11()) {
            EXPECT_EQ((Rect{150, 250, 200, 200}), xw->geometry());
            EXPECT_EQ(1, xw->wmState());
        }
        EXPECT_TRUE(mainShowsAs(kPlaced)) << mainOnScreen().value_or(Rect{});
        EXPECT_TRUE(linesStarting(linesSince(m), "reshape").empty()) << reporter_->stdoutSince(m);
        EXPECT_TRUE(linesStarting(linesSince(m), "windowstatus").empty()) << reporter_->stdoutSince(m);
    }
    EXPECT_EQ(2u, reporter_->stderrLines().size()) << reporter_->stderrText();
}

TEST_P(GeomprobeOnAll, ChildKeepsItsOffsetsThroughAMainResize) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    size_t m = mark();
    ASSERT_NO_FATAL_FAILURE(openChild());
    EXPECT_EQ("open child window", linesSince(m).at(0));
    EXPECT_TRUE(waitLine(m, "reshape child, client area: 60x60")) << reporter_->stdoutSince(m);

    // The reports follow the current window: the child's from now on.
    keyThenReport("m", childReport({120, 120, 60, 60}));
    keyThenReport("r", childReport({120, 120, 110, 110}));
    EXPECT_TRUE(waitUntil([&] { return childAt({120, 120, 110, 110}); })) << child().value_or(Rect{});

    // A main resize puts the child at its new base geometry plus the offsets.
    m = mark();
    desk.typeKey("R");
    ASSERT_TRUE(waitLine(m, "reshape child, client area: 230x140")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return childAt({260, 155, 230, 140}, {600, 300}); })) << child().value_or(Rect{});
    EXPECT_TRUE(mainShowsAs({150, 250, 600, 300})) << mainOnScreen().value_or(Rect{});
    std::vector<std::string> lines = linesSince(m);
    EXPECT_EQ((std::vector<std::string>{"main window resize"}), linesStarting(lines, "main window"));

    // Back by 50 both ways, then closed and opened again at the base.
    keyThenReport("m", childReport({210, 105, 230, 140}));
    keyThenReport("r", childReport({210, 105, 180, 90}));
    m = mark();
    desk.typeKey("d");
    ASSERT_TRUE(waitLine(m, childReport({260, 155, 230, 140}))) << reporter_->stdoutSince(m);
    EXPECT_TRUE(linesStarting(linesSince(m), "child window resize").empty()) << "d prints nothing";

    m = mark();
    desk.typeKey("c");
    ASSERT_TRUE(waitLine(m, "close child window"));
    ASSERT_TRUE(waitUntil([&] { return !shows(isChild); })) << "the child still shows";
    desk.typeKey("c");
    ASSERT_TRUE(waitLine(m, "reshape child, client area: 180x90")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return childAt({210, 105, 180, 90}, {600, 300}); })) << child().value_or(Rect{});

    // p toggles the child's cursor, P the main window's.
    m = mark();
    for (const char* key : {"p", "p", "P", "P"})
        desk.typeKey(key);
    ASSERT_TRUE(waitLine(m, "reverting main window cursor"));
    std::vector<std::string> cursorLines;
    for (const std::string& l : linesSince(m))
        if (l.find("cursor") != std::string::npos)
            cursorLines.push_back(l);
    EXPECT_EQ((std::vector<std::string>{"changing child window cursor", "reverting child window cursor",
                                        "changing main window cursor", "reverting main window cursor"}),
              cursorLines);
}

TEST_P(GeomprobeOnAll, HidingReachesTheChildAndBothComeBack) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(openChild());

    // H hides the main window, and the child inside it, for two seconds.
    size_t m = mark();
    desk.typeKey("H");
    std::string why;
    ASSERT_TRUE(hiddenWhileSaid(m, {isMain, isChild}, why)) << why;
    ASSERT_TRUE(waitLine(m, "windowstatus (win 1): 0")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitLine(m, "windowstatus (win 2): 0")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return shows(isMain) && shows(isChild); })) << "not back";
    ASSERT_NO_FATAL_FAILURE(findMain());
    ASSERT_TRUE(waitUntil([&] { return childAt({70, 70, 60, 60}); })) << child().value_or(Rect{});
    ASSERT_TRUE(waitUntil([&] {
        auto win1 = linesStarting(linesSince(m), "windowstatus (win 1)");
        auto win2 = linesStarting(linesSince(m), "windowstatus (win 2)");
        return !win1.empty() && win1.back() == "windowstatus (win 1): 1" && !win2.empty() &&
               win2.back() == "windowstatus (win 2): 1";
    })) << reporter_->stdoutSince(m);
    EXPECT_TRUE(mainShowsAs(kPlaced)) << mainOnScreen().value_or(Rect{});
    EXPECT_TRUE(linesStarting(linesSince(m), "position").empty()) << "hide and show move nothing";

    // h with the child open hides the child alone.
    m = mark();
    desk.typeKey("h");
    ASSERT_TRUE(waitUntil([&] { return !shows(isChild); })) << "the child still shows";
    ASSERT_TRUE(waitLine(m, "windowstatus (win 2): 0")) << reporter_->stdoutSince(m);
    EXPECT_TRUE(mainShowsAs(kPlaced)) << mainOnScreen().value_or(Rect{});
    ASSERT_TRUE(waitUntil([&] { return childAt({70, 70, 60, 60}); })) << "the child is not back";
    ASSERT_TRUE(waitLine(m, "windowstatus (win 2): 1")) << reporter_->stdoutSince(m);
    EXPECT_TRUE(linesStarting(linesSince(m), "windowstatus (win 1)").empty()) << reporter_->stdoutSince(m);
    EXPECT_TRUE(linesStarting(linesSince(m), "position").empty());
}

TEST_P(GeomprobeOnAll, AChildClosedWhileHiddenIsNotShownAgain) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(openChild());
    size_t m = mark();
    desk.typeKey("h");  // the child comes back in two seconds...
    ASSERT_TRUE(waitLine(m, "windowstatus (win 2): 0"));
    desk.typeKey("c");  // ...but is closed first
    ASSERT_TRUE(waitLine(m, "close child window"));
    desk.typeKey("H");  // and the main window hidden: its own timer comes last
    std::string why;
    ASSERT_TRUE(hiddenWhileSaid(m, {isMain}, why)) << why;
    ASSERT_TRUE(waitUntil([&] { return shows(isMain); })) << "not shown again";
    ASSERT_TRUE(waitLine(m, "windowstatus (win 1): 1"));
    EXPECT_EQ(1, int(linesStarting(linesSince(m), "windowstatus (win 1): 1").size()))
        << "shown once, by its own timer: " << reporter_->stdoutSince(m);
    EXPECT_FALSE(shows(isChild));
    EXPECT_EQ("", reporter_->stderrText());
}

TEST_P(GeomprobeOnAll, FullScreenOnAndOff) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    FrameExtents f = frame();
    const Rect whole = screen();
    size_t m = mark();
    desk.typeKey("f");
    ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", whole.width, whole.height)))
        << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return mainOnScreen() == whole; })) << "nothing of the screen's size shows";
    if (const XWindow* xw = main_->x11()) {
        auto states = xw->netWmState();
        EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN"), states.end());
    }
    EXPECT_EQ("main window toggle fullscreen", linesSince(m).at(0));
    ASSERT_TRUE(waitLine(mark(), mainReport(whole, FrameExtents{})))
        << "no frame around a full-screen window: " << reporter_->stdoutSince(m);

    m = mark();
    desk.typeKey("f");
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 200x200")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return mainShowsAs(kPlaced); })) << "not back in place";
    ASSERT_TRUE(waitLine(mark(), mainReport(reported(kPlaced), f))) << reporter_->stdoutSince(m);
}

TEST_P(GeomprobeOnAll, AResizeLeavesFullScreenAtTheSizeAskedFor) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    const Rect whole = screen();
    size_t m = mark();
    desk.typeKey("f");
    ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", whole.width, whole.height)))
        << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return mainOnScreen() == whole; })) << mainOnScreen().value_or(Rect{});
    m = mark();
    desk.typeKey("r");  // 300x300 from a wide window
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 300x300")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return mainShowsAs({150, 250, 300, 300}); })) << mainOnScreen().value_or(Rect{});
    // Still so once everything the leave brought is in.
    size_t after = mark();
    ASSERT_TRUE(waitLine(after, mainReport(reported({150, 250, 300, 300}), frame()))) << reporter_->stdoutSince(m);
    // The window manager may put the earlier size back on its way out of
    // full screen; the last word is the size asked for.
    std::vector<std::string> reshapes = linesStarting(linesSince(m), "reshape");
    ASSERT_FALSE(reshapes.empty());
    EXPECT_EQ("reshape main, client area: 300x300", reshapes.back()) << reporter_->stdoutSince(m);
}

// The compositor's own full screen, as a user's key binding in sway would.
class GeomprobeOnWayland : public GeomprobeOnAll {};

TEST_P(GeomprobeOnWayland, TheToggleFollowsAFullScreenLeftThroughTheCompositor) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    const Rect whole = screen();
    const std::string window = "[con_id=" + std::to_string(main_->wayland()->id()) + "] ";
    size_t m = mark();
    desk.typeKey("f");
    ASSERT_TRUE(waitUntil([&] { return mainOnScreen() == whole; })) << reporter_->stdoutSince(m);
    ASSERT_TRUE(desk.sway().command(window + "fullscreen disable"));
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 200x200")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return mainShowsAs(kPlaced); })) << mainOnScreen().value_or(Rect{});
    // Left by the user, so the next toggle goes full screen again.
    m = mark();
    ASSERT_NO_FATAL_FAILURE(findMain());
    desk.typeKey("f");
    ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", whole.width, whole.height)))
        << reporter_->stdoutSince(m);
    EXPECT_TRUE(waitUntil([&] { return mainOnScreen() == whole; })) << mainOnScreen().value_or(Rect{});

    // And one the compositor gives is left by the next toggle.
    ASSERT_TRUE(desk.sway().command(window + "fullscreen disable"));
    ASSERT_TRUE(waitUntil([&] { return mainShowsAs(kPlaced); })) << mainOnScreen().value_or(Rect{});
    m = mark();
    ASSERT_TRUE(desk.sway().command(window + "fullscreen enable"));
    ASSERT_TRUE(waitLine(m, format("reshape main, client area: %dx%d", whole.width, whole.height)))
        << reporter_->stdoutSince(m);
    m = mark();
    desk.typeKey("f");
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 200x200")) << reporter_->stdoutSince(m);
    EXPECT_TRUE(waitUntil([&] { return mainShowsAs(kPlaced); })) << mainOnScreen().value_or(Rect{});
}

// Resized from outside: by another client under X11, by the compositor
// under Wayland.
class GeomprobeResized : public GeomprobeOnAll {};

TEST_P(GeomprobeResized, TheChildOfATinyWindowIsOnePixel) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    size_t m = mark();
    ASSERT_TRUE(main_->resizeFromOutside(3, 3));
    ASSERT_TRUE(waitLine(m, "reshape main, client area: 3x3")) << reporter_->stdoutSince(m);
    main_->movePointer(1, 1);
    desk.typeKey("c");  // a child of 0.3 x 3 = 0 pixels asked for
    ASSERT_TRUE(waitLine(m, "reshape child, client area: 1x1")) << reporter_->stdoutSince(m);
    ASSERT_TRUE(waitUntil([&] { return childAt({1, 1, 1, 1}, {3, 3}); })) << child().value_or(Rect{});
}

// How the loop ends, on the three backends.
class GeomprobeEnd : public GeomprobeOnAll {};

TEST_P(GeomprobeEnd, EscapeOrAWindowManagerCloseEndsTheLoop) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "window manager close");
        start();
        ASSERT_FALSE(HasFatalFailure());
        if (escape)
            desk.typeKey("Escape");
        else
            main_->close();
        auto status = reporter_->waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(exitedWith(0), *status);
        EXPECT_EQ("glutMainLoop returned", reporter_->stdoutLines().back());
        EXPECT_EQ("", reporter_->stderrText());
    }
}

INSTANTIATE_TEST_SUITE_P(, GeomprobeOnAll, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, GeomprobeOnWayland, testing::Values(Backend::Wayland), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, GeomprobeResized, testing::Values(Backend::X11, Backend::Wayland), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, GeomprobeEnd, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
