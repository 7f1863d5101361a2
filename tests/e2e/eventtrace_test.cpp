// eventtrace: the numbered console log of every callback on its four windows
// (two top-level windows, a subwindow and a subsubwindow), its menus, its
// warning and error handlers, and the records it draws in each window.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"
#include "vdev_fifo.h"

#include <X11/Xlib.h>

namespace qw::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLeft = 1;
constexpr int kRight = 3;
constexpr const char* kPrompt = "Please enter something to continue: ";
constexpr const char* kMainMenu =
    "Entry one\nEntry two\nEntry three\nEntry four\nEntry five\nEnter sub menu A\nEnter sub menu B";
constexpr const char* kMenuA = "Sub menu A1 (01)\nSub menu A2 (02)\nSub menu A3 (03)";
constexpr const char* kMenuB = "Sub menu B1 (04)\nSub menu B2 (05)\nSub menu B3 (06)\nGoing to sub menu A";

// A logged line: the sequence number, then the rest after one blank.
const std::regex kNumbered(R"(^ *(\d+) (.*)$)");

// The logged lines of `text` without their numbers, the prompt taken off
// the line it shares with the first of them.
std::vector<std::string> unnumbered(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind(kPrompt, 0) == 0)
            line.erase(0, std::strlen(kPrompt));
        std::smatch m;
        if (std::regex_match(line, m, kNumbered))
            out.push_back(m[2]);
    }
    return out;
}

// The lines holding `needle`, numbers taken off.
std::vector<std::string> logged(const std::string& text, std::string_view needle) {
    std::vector<std::string> out;
    for (const std::string& line : unnumbered(text))
        if (line.find(needle) != std::string::npos)
            out.push_back(line);
    return out;
}

int count(const std::string& text, std::string_view needle) { return int(logged(text, needle).size()); }

// The program's numbered log, and the moves that put the pointer somewhere.
class EventLog {
protected:
    // Answers the prompt and waits for the loop to draw all four windows.
    void answer() {
        ASSERT_TRUE(program_->writeStdin("go\n"));
        for (int id = 1; id <= 4; ++id)
            ASSERT_TRUE(program_->waitForStdout("Window " + std::to_string(id) + " Display Callback"));
    }
    std::string since(size_t mark) const { return program_->stdoutSince(mark); }
    // Waits for a logged line (number taken off) equal to `line` after `mark`.
    bool waitLogged(size_t mark, const std::string& line, Millis timeout = kDefaultTimeout) const {
        return program_->waitForStdout(
            [&](const std::string&) {
                for (const std::string& l : unnumbered(since(mark)))
                    if (l == line)
                        return true;
                return false;
            },
            timeout);
    }
    // Focus on the top-level window holding the pointer's target, pointer at
    // (x, y) of `window` (somewhere else before), and its passive motion
    // logged: what the move causes is in the log before the next mark.
    template <class Window>
    void pointTo(const Window& topLevel, const Window& window, int wx, int wy) {
        ASSERT_TRUE(topLevel.activate());
        size_t mark = program_->stdoutSize();
        window.movePointer(wx, wy);
        ASSERT_TRUE(program_->waitForStdoutAfter(
            mark, "Mouse Passive Motion Callback:  " + std::to_string(wx) + " " + std::to_string(wy) + "\n"))
            << since(mark);
    }

    Program* program_ = nullptr;
};

class Eventtrace : public DesktopTest, protected EventLog {
protected:
    // Starts eventtrace and waits for its prompt and its four windows.
    void start(std::vector<std::string> args = {}, bool stdoutTerminal = true) {
        program_ = &run("eventtrace", Program::Options{.args = std::move(args), .stdoutTerminal = stdoutTerminal});
        ASSERT_TRUE(program_->waitForStdout(kPrompt)) << program_->stdoutText();
        auto main = x.waitForWindow("Callback Demo");
        auto second = x.waitForWindow("Second Window");
        ASSERT_TRUE(main && second);
        main_ = *main;
        second_ = *second;
        ASSERT_TRUE(waitUntil([&] { return childAt(*second_, 0, 300, 600, 300).has_value(); }));
        sub_ = *childAt(*second_, 0, 300, 600, 300);
        ASSERT_TRUE(waitUntil([&] { return childAt(*sub_, 300, 0, 300, 300).has_value(); }));
        subsub_ = *childAt(*sub_, 300, 0, 300, 300);
    }
    void startAndAnswer(std::vector<std::string> args = {}) {
        start(std::move(args));
        if (!HasFatalFailure())
            answer();
    }

    // The child of `parent` at (x, y) in it, of the given size.
    static std::optional<XWindow> childAt(const XWindow& parent, int x, int y, int width, int height) {
        Rect p = parent.geometry();
        for (const XWindow& c : parent.children()) {
            Rect g = c.geometry();
            if (g == Rect{p.x + x, p.y + y, width, height})
                return c;
        }
        return {};
    }

    std::optional<XWindow> main_, second_, sub_, subsub_;
};

TEST_F(Eventtrace, NothingIsLoggedBeforeTheAnswerAndTheLogFollowsThePrompt) {
    // On a terminal with a line typed, and in a pipe with the input closed.
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal, answered" : "pipe, end of input");
        start({}, terminal);
        ASSERT_FALSE(HasFatalFailure());
        // The windows are up and managed: their first events are waiting.
        EXPECT_TRUE(main_->activate());
        const std::string before =
            "Creating window 1 as 'Callback Demo'\n"
            "Creating window 2 as 'Second Window'\n"
            "Creating window 3 as subwindow to 'Second Window'\n"
            "Creating window 4 as subsubwindow to 'Second Window'\n" +
            std::string(kPrompt);
        EXPECT_EQ(before, program_->stdoutText());

        if (terminal)
            ASSERT_TRUE(program_->writeStdin("go\n"));
        else
            program_->closeStdin();
        ASSERT_TRUE(program_->waitForStdout("Window 4 Display Callback")) << "the loop did not start";
        std::string out = program_->stdoutText();
        ASSERT_EQ(0u, out.find(before));
        EXPECT_TRUE(std::regex_search(out.substr(before.size()), std::regex(R"(^ *\d+ Window \d )")))
            << "the first logged line should follow the prompt: " << out.substr(before.size(), 80);

        // Numbers grow, six columns wide at least, and skip by the idle calls.
        std::vector<long long> numbers;
        std::string rest = out.substr(before.size());
        std::regex numbered(R"((^|\n)( *\d+) )");
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), numbered); it != std::sregex_iterator(); ++it) {
            EXPECT_GE((*it)[2].length(), 6) << (*it)[2];
            numbers.push_back(std::stoll((*it)[2]));
        }
        ASSERT_GE(numbers.size(), 8u);
        bool skipped = false;
        for (size_t i = 1; i < numbers.size(); ++i) {
            EXPECT_LT(numbers[i - 1], numbers[i]);
            skipped = skipped || numbers[i] > numbers[i - 1] + 1;
        }
        EXPECT_TRUE(skipped) << "idle calls advance the counter between logged lines";
        program_->stop();
        ASSERT_TRUE(main_->waitGone());
    }
}

TEST_F(Eventtrace, WindowsOpenWhereAndAsAsked) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto extents = main_->frameExtents();
    ASSERT_TRUE(extents.has_value());
    EXPECT_EQ((Rect{140, 140, 500, 250}), main_->geometry());
    EXPECT_EQ((Rect{int(640 + 2 * extents->left), 140, 600, 600}), second_->geometry())
        << "the second window opens two borders right of x = 640";
    EXPECT_EQ("Icon Test - Callback Demo", main_->iconTitle());
    EXPECT_EQ(1u, second_->children().size());
    EXPECT_EQ(1u, sub_->children().size());
    EXPECT_TRUE(subsub_->children().empty());
}

TEST_F(Eventtrace, KeysRepeatInTheSubwindowsOnly) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        const XWindow* topLevel;
        const XWindow* window;
        int id;
        bool repeats;
    };
    const Case cases[] = {
        {"subwindow", &*second_, &*sub_, 3, true},
        {"subsubwindow", &*second_, &*subsub_, 4, true},
        {"second window", &*second_, &*second_, 2, false},
        {"main window", &*main_, &*main_, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointTo(*c.topLevel, *c.window, 20, 20);
        std::string down = "Window " + std::to_string(c.id) + " Keyboard Callback:  98 20 20";
        std::string up = "Window " + std::to_string(c.id) + " Key Release Callback:  98 20 20";
        size_t mark = program_->stdoutSize();
        x.keyDown("b");
        // The server repeats a held key after about 0.7 s; where repeats are
        // ignored they must stay away as long as real ones take to come.
        bool repeated = waitUntil([&] { return count(since(mark), down) >= 3; }, Millis{3000});
        x.keyUp("b");
        ASSERT_TRUE(waitLogged(mark, up)) << since(mark);
        EXPECT_EQ(c.repeats, repeated) << since(mark);
        if (!c.repeats) {
            EXPECT_EQ(1, count(since(mark), down)) << since(mark);
        }
        EXPECT_EQ(1, count(since(mark), up)) << since(mark);
    }
}

// The cases that run on both backends. Under headless the windows stand
// where eventtrace puts them, without frames: the main window at 140,140,
// the second at 640,140 with its subwindow 300 down and that one's 300 across.
class EventtraceOnBoth : public BackendTest, protected EventLog {
protected:
    // Answered first: a Wayland window shows once the loop runs.
    void startAndAnswer() {
        program_ = &run("eventtrace");
        ASSERT_TRUE(program_->waitForStdout(kPrompt)) << program_->stdoutText();
        answer();
        ASSERT_FALSE(HasFatalFailure());
        auto main = desk.waitForWindow("Callback Demo", Rect{140, 140, 500, 250}, 1);
        auto second = desk.waitForWindow("Second Window", Rect{640, 140, 600, 600}, 2);
        ASSERT_TRUE(main && second);
        // Where sway stacks both in the middle, they are moved apart to
        // where the program asks for them.
        if (!desk.differences().placesTopLevels && main->wayland()) {
            ASSERT_TRUE(main->wayland()->moveTo(140, 140));
            ASSERT_TRUE(second->wayland()->moveTo(640, 140));
        }
        main_ = *main;
        second_ = *second;
        auto sub = second_->subwindow(Rect{0, 300, 600, 300});
        ASSERT_TRUE(sub);
        sub_ = *sub;
        auto subsub = sub_->subwindow(Rect{300, 0, 300, 300});
        ASSERT_TRUE(subsub);
        subsub_ = *subsub;
    }

    // Where activating gives no focus, a click does: the middle button has
    // no menu anywhere.
    void pointTo(const ScreenWindow& topLevel, const ScreenWindow& window, int wx, int wy) {
        if (!desk.differences().activateFocuses)
            topLevel.click(2, 5, 5);
        EventLog::pointTo(topLevel, window, wx, wy);
    }

    std::optional<ScreenWindow> main_, second_, sub_, subsub_;
};

TEST_P(EventtraceOnBoth, InputIsLoggedWithItsWindowAndCoordinates) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());

    struct Target {
        const char* name;
        const ScreenWindow* topLevel;
        const ScreenWindow* window;
        int id;
    };
    const Target targets[] = {
        {"main", &*main_, &*main_, 1},
        {"second, upper half", &*second_, &*second_, 2},
        {"subwindow, left half", &*second_, &*sub_, 3},
        {"subsubwindow", &*second_, &*subsub_, 4},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        const std::string w = "Window " + std::to_string(t.id) + " ";
        pointTo(*t.topLevel, *t.window, 40, 30);
        size_t mark = program_->stdoutSize();
        desk.typeKey("a");
        desk.typeKey("F1");
        desk.typeKey("Left");
        t.window->scroll(1, 40, 30);
        t.window->scroll(-1, 40, 30);
        ASSERT_TRUE(waitLogged(mark, w + "Mouse Wheel Callback:  0 -1 40 30")) << since(mark);
        std::vector<std::string> want = {
            w + "Keyboard Callback:  97 40 30",         w + "Key Release Callback:  97 40 30",
            w + "Special Key Callback:  1 40 30",       w + "Special Key Release Callback:  1 40 30",
            w + "Special Key Callback:  100 40 30",     w + "Special Key Release Callback:  100 40 30",
            w + "Mouse Wheel Callback:  0 1 40 30",     w + "Mouse Wheel Callback:  0 -1 40 30",
        };
        std::vector<std::string> got;
        for (const std::string& line : unnumbered(since(mark)))
            if (line.find("Key") != std::string::npos || line.find("Wheel") != std::string::npos ||
                line.find("Mouse Click") != std::string::npos)
                got.push_back(line);
        EXPECT_EQ(want, got) << "every line in its window, the wheel not also as buttons";
        EXPECT_EQ(0, count(since(mark), "Warning")) << since(mark);
    }
}

TEST_P(EventtraceOnBoth, DragAndEntryAcrossTheSubwindows) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());

    // A left drag in the second window's upper half (no menu on that button).
    pointTo(*second_, *second_, 100, 100);
    size_t mark = program_->stdoutSize();
    second_->drag(kLeft, Point{100, 100}, Point{200, 150});
    ASSERT_TRUE(waitLogged(mark, "Window 2 Mouse Click Callback:  0 1 200 150")) << since(mark);
    std::vector<std::string> clicks = logged(since(mark), "Mouse Click");
    EXPECT_EQ((std::vector<std::string>{"Window 2 Mouse Click Callback:  0 0 100 100",
                                        "Window 2 Mouse Click Callback:  0 1 200 150"}),
              clicks);
    std::vector<std::string> motion = logged(since(mark), "Mouse Motion");
    ASSERT_FALSE(motion.empty());
    EXPECT_EQ("Window 2 Mouse Motion Callback:  200 150", motion.back());
    std::string drag = since(mark);
    drag = drag.substr(drag.find("0 0 100 100"));
    drag = drag.substr(0, drag.find("0 1 200 150"));
    EXPECT_EQ(0, count(drag, "Passive Motion")) << "no passive motion while a button is down: " << drag;
    EXPECT_EQ(0, count(since(mark), "Warning")) << "motion callbacks may ask for the modifiers: " << since(mark);

    // The pointer is in one window at a time: a subwindow's inside is not
    // its parent's.
    mark = program_->stdoutSize();
    second_->movePointer(100, 400);  // subwindow, left half
    ASSERT_TRUE(waitLogged(mark, "Window 3 Entry Callback:  1")) << since(mark);
    second_->movePointer(450, 400);  // subsubwindow
    ASSERT_TRUE(waitLogged(mark, "Window 4 Entry Callback:  1")) << since(mark);
    second_->movePointer(300, 100);  // back to the second window
    ASSERT_TRUE(waitLogged(mark, "Window 2 Entry Callback:  1")) << since(mark);
    main_->movePointer(50, 50);  // over to the main window
    ASSERT_TRUE(waitLogged(mark, "Window 1 Entry Callback:  1")) << since(mark);
    EXPECT_EQ((std::vector<std::string>{
                  "Window 2 Entry Callback:  0", "Window 3 Entry Callback:  1", "Window 3 Entry Callback:  0",
                  "Window 4 Entry Callback:  1", "Window 4 Entry Callback:  0", "Window 2 Entry Callback:  1",
                  "Window 2 Entry Callback:  0", "Window 1 Entry Callback:  1"}),
              logged(since(mark), "Entry"));
    std::vector<std::string> passive = logged(since(mark), "Window 4 Mouse Passive Motion");
    ASSERT_FALSE(passive.empty());
    EXPECT_EQ("Window 4 Mouse Passive Motion Callback:  150 100", passive.back()) << "relative to the subsubwindow";
}

TEST_P(EventtraceOnBoth, MenusOfEachWindow) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());

    // Main menu, left button: "Entry three" from the menu itself.
    pointTo(*main_, *main_, 40, 40);
    size_t mark = program_->stdoutSize();
    auto popup = pressMenu(desk, *main_, kLeft, 40, 40, kMainMenu);
    ASSERT_TRUE(popup) << "no main menu on the left button";
    Point item = popupItemCentre(*popup, 2);
    desk.movePointer(item.x, item.y);
    desk.buttonUp(kLeft);
    ASSERT_TRUE(waitLogged(mark, "Menu 3 MenuCallback for menu opened in Window 1 - value is 23")) << since(mark);
    EXPECT_TRUE(waitNoPopups(desk));
    // A key after the menu, so that whatever closing it caused is logged.
    desk.typeKey("e");
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Window 1 Key Release Callback:  101 ")) << since(mark);
    EXPECT_EQ((std::vector<std::string>{"Menu 3 MenuState Callback in Window 1:  1",
                                        "Menu 3 MenuState Callback in Window 1:  0"}),
              logged(since(mark), "MenuState"));
    EXPECT_EQ("Menu 3 MenuStatus Callback in Window 1:  1 40 40", logged(since(mark), "MenuStatus").at(0));
    EXPECT_EQ(0, count(since(mark), "Entry Callback")) << "a menu over its own window changes no entry";
    EXPECT_EQ(0, count(since(mark), "Mouse Click")) << "the menu's button is not the window's";

    // Its sub-menu A, second entry.
    mark = program_->stdoutSize();
    popup = pressMenu(desk, *main_, kLeft, 40, 40, kMainMenu);
    ASSERT_TRUE(popup);
    item = popupItemCentre(*popup, 5);
    desk.movePointer(item.x, item.y);
    auto subMenu = waitForPopup(desk, kMenuA);
    ASSERT_TRUE(subMenu) << "hovering 'Enter sub menu A' opens menu A";
    item = popupItemCentre(*subMenu, 1);
    desk.movePointer(item.x, item.y);
    desk.buttonUp(kLeft);
    ASSERT_TRUE(waitLogged(mark, "Menu 1 MenuCallback for menu opened in Window 1 - value is 12")) << since(mark);
    EXPECT_TRUE(waitNoPopups(desk));

    // Right button: menu B in the second window's upper half, menu A in the
    // subwindow's left half.
    struct Case {
        const ScreenWindow* window;
        int wx, wy;
        const char* labels;
        int entry;
        std::string chosen;
    };
    const Case cases[] = {
        {&*second_, 300, 100, kMenuB, 0, "Menu 2 MenuCallback for menu opened in Window 2 - value is 14"},
        {&*sub_, 100, 150, kMenuA, 2, "Menu 1 MenuCallback for menu opened in Window 3 - value is 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        pointTo(*second_, *c.window, c.wx, c.wy);
        mark = program_->stdoutSize();
        popup = pressMenu(desk, *c.window, kRight, c.wx, c.wy, c.labels);
        ASSERT_TRUE(popup);
        item = popupItemCentre(*popup, c.entry);
        desk.movePointer(item.x, item.y);
        desk.buttonUp(kRight);
        ASSERT_TRUE(waitLogged(mark, c.chosen)) << since(mark);
        EXPECT_TRUE(waitNoPopups(desk));
        EXPECT_EQ(1, count(since(mark), "MenuCallback"));
    }

    // The subsubwindow has none: its right button reaches its mouse callback.
    pointTo(*second_, *subsub_, 100, 150);
    mark = program_->stdoutSize();
    subsub_->click(kRight, 100, 150);
    ASSERT_TRUE(waitLogged(mark, "Window 4 Mouse Click Callback:  2 1 100 150")) << since(mark);
    EXPECT_TRUE(waitNoPopups(desk, Millis{0}));
    EXPECT_EQ(1, count(since(mark), "Window 4 Mouse Click Callback:  2 0 100 150"));
    EXPECT_EQ(0, count(since(mark), "Menu"));
}

// A menu takes the whole of every key pressed while it is open: the release
// too, even when it comes after the menu closed (Escape closing it, say).
TEST_P(EventtraceOnBoth, KeysPressedInAMenuReleaseIntoIt) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());
    pointTo(*main_, *main_, 40, 40);
    size_t mark = program_->stdoutSize();
    main_->click(kLeft, 40, 40);
    ASSERT_TRUE(waitForPopup(desk, kMainMenu));
    ASSERT_TRUE(waitLogged(mark, "Menu 3 MenuState Callback in Window 1:  1")) << since(mark);
    desk.keyDown("a");
    desk.keyDown("Escape");
    ASSERT_TRUE(waitLogged(mark, "Menu 3 MenuState Callback in Window 1:  0")) << since(mark);
    EXPECT_TRUE(waitNoPopups(desk));
    desk.keyUp("Escape");
    desk.keyUp("a");
    desk.typeKey("e");
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Window 1 Key Release Callback:  101 ")) << since(mark);
    EXPECT_EQ((std::vector<std::string>{"Window 1 Keyboard Callback:  101 40 40",
                                        "Window 1 Key Release Callback:  101 40 40"}),
              logged(since(mark), " Key"))
        << since(mark);
}

INSTANTIATE_TEST_SUITE_P(, EventtraceOnBoth, allBackends(), backendCaseName);

bool isInk(Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }

// The drawn lines, top to bottom: bands of rows holding black text.
std::vector<Rect> textBands(const Image& img) {
    std::vector<Rect> bands;
    for (int y = 0; y < img.height(); ++y) {
        if (img.countIf(isInk, Rect{0, y, img.width(), 1}) == 0)
            continue;
        if (!bands.empty() && bands.back().y + bands.back().height == y)
            ++bands.back().height;
        else
            bands.push_back(Rect{0, y, img.width(), 1});
    }
    return bands;
}

int textLines(const Image& img) { return int(textBands(img).size()); }

// Right end of the ink in a band.
int inkEnd(const Image& img, const Rect& band) {
    auto box = img.crop(band).boundingBox(isInk);
    return box ? box->x + box->width : 0;
}

TEST_F(Eventtrace, EachWindowShowsTheLatestRecordOfEachKindItReceived) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());
    pointTo(*second_, *subsub_, 60, 60);
    size_t mark = program_->stdoutSize();
    subsub_->movePointer(61, 61);  // one more record of a kind already shown
    ASSERT_TRUE(waitLogged(mark, "Window 4 Display Callback"));
    Image shown = subsub_->grab();
    int lines = textLines(shown);
    EXPECT_GE(lines, 4) << "at least the reshape, status, visibility and entry lines";
    auto box = shown.boundingBox(isInk);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(10, box->x, 2) << "lines start at x = 10";
    EXPECT_NEAR(11, box->y, 4) << "the first baseline 20 pixels below the top";
    Image mainBefore = main_->grab(), subBefore = sub_->grab().crop(Rect{0, 0, 300, 300});

    // A key adds its Key and Key Up lines; F10 (code 10, a line end when
    // drawn as a character) splits each of its two lines in two.
    x.typeKey("a");
    EXPECT_TRUE(waitUntil([&] { return textLines(subsub_->grab()) == lines + 2; }))
        << textLines(subsub_->grab()) << " lines, not " << lines + 2;
    x.typeKey("F10");
    EXPECT_TRUE(waitUntil([&] { return textLines(subsub_->grab()) == lines + 6; }))
        << textLines(subsub_->grab()) << " lines, not " << lines + 6;
    // Records are the window's own.
    EXPECT_EQ(0, differingPixels(mainBefore, main_->grab()));
    EXPECT_EQ(0, differingPixels(subBefore, sub_->grab().crop(Rect{0, 0, 300, 300})));
}

TEST_F(Eventtrace, TheMouseRecordNamesTheModifiersHeld) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());
    pointTo(*second_, *second_, 40, 30);

    // "(mod: none)", "SHIFT", "CTRL+ALT", "CTRL+SHIFT+ALT" end the Mouse
    // line, each longer than the one before. The line also holds the
    // record's number, so the widths compare only when the numbers have as
    // many digits (the idle calls make them grow fast).
    const std::vector<std::vector<const char*>> held = {
        {}, {"Shift_L"}, {"Control_L", "Alt_L"}, {"Control_L", "Shift_L", "Alt_L"}};
    std::vector<int> ends;
    bool sameDigits = false;
    for (int attempt = 0; attempt < 3 && !sameDigits; ++attempt) {
        ends.clear();
        std::vector<size_t> digits;
        for (const auto& modifiers : held) {
            size_t mark = program_->stdoutSize();
            for (const char* m : modifiers)
                x.keyDown(m);
            second_->click(2, 40, 30);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                x.keyUp(*it);
            ASSERT_TRUE(waitLogged(mark, "Window 2 Mouse Click Callback:  1 1 40 30")) << since(mark);
            // Two frames after the click: the first is on screen by the time
            // the second is logged.
            for (int step : {1, 0}) {
                size_t before = program_->stdoutSize();
                second_->movePointer(40 + step, 30);
                ASSERT_TRUE(program_->waitForStdoutAfter(before, "Passive Motion Callback:  " +
                                                                     std::to_string(40 + step) + " 30\n"));
                ASSERT_TRUE(program_->waitForStdoutAfter(before, "Window 2 Display Callback"));
            }
            std::smatch m;
            std::string out = since(mark);
            ASSERT_TRUE(std::regex_search(out, m, std::regex(R"( *(\d+) Window 2 Mouse Click Callback:  1 1 )")));
            digits.push_back(m[1].length());
            // No drag, no wheel here: the Mouse line is the last but one,
            // above the Passive Motion line.
            Image shot = second_->grab().crop(Rect{0, 0, 600, 300});  // above the subwindow
            std::vector<Rect> bands = textBands(shot);
            ASSERT_GE(bands.size(), 2u);
            ends.push_back(inkEnd(shot, bands[bands.size() - 2]));
        }
        sameDigits = std::adjacent_find(digits.begin(), digits.end(), std::not_equal_to<>()) == digits.end();
    }
    ASSERT_TRUE(sameDigits) << "the record numbers kept changing their length";
    for (size_t i = 1; i < ends.size(); ++i)
        EXPECT_LT(ends[i - 1], ends[i]) << "modifier text " << i << " should be longer than " << i - 1;
}

class EventtraceDevice : public Eventtrace {
protected:
    bool send(const std::string& lines) { return fifo_.send(lines); }
    VdevFifo fifo_;
};

TEST_F(EventtraceDevice, SpaceballToTheFocusWindowAndAMalformedLineAsAWarning) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    for (const XWindow* topLevel : {&*second_, &*main_}) {
        const std::string w = topLevel == &*main_ ? "Window 1 " : "Window 2 ";
        SCOPED_TRACE(w);
        pointTo(*topLevel, *topLevel, 20, 20);
        size_t mark = program_->stdoutSize();
        send("spaceball motion 1 -2 3\nspaceball rotate 40 50 -60\nspaceball button 2 down\nspaceball button 2 up\n");
        ASSERT_TRUE(waitLogged(mark, w + "SpaceButton Callback:  2 1")) << since(mark);
        EXPECT_EQ((std::vector<std::string>{w + "SpaceMotion Callback:  1 -2 3", w + "SpaceRotation Callback:  40 50 -60",
                                            w + "SpaceButton Callback:  2 0", w + "SpaceButton Callback:  2 1"}),
                  logged(since(mark), "Space"));
    }

    size_t mark = program_->stdoutSize();
    send("spaceball wobble 1 2 3\nspaceball motion 7 8 9\n");
    ASSERT_TRUE(waitLogged(mark, "Window 1 SpaceMotion Callback:  7 8 9")) << since(mark);
    // The message has a line of its own; the next numbered line starts afresh.
    std::string out = since(mark);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"((^|\n) *\d+ Warning callback:\n([^\n]*)\n *\d+ )")))
        << out;
    EXPECT_NE(std::string::npos, m[2].str().find("wobble")) << m[2];
    EXPECT_EQ(1, count(out, "Warning callback:"));
}

TEST_F(EventtraceDevice, TabletDialsAndButtonBoxLinesGoToTheFocusWindow) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    // One stream line each and the console line it should give, window
    // number aside. Down is state 0, up is 1.
    struct Case {
        const char* sent;
        const char* logged;
    };
    const Case cases[] = {
        {"tablet motion 123 -45\n", "TabletMotion Callback:  123 -45"},
        {"tablet button 3 down 17 -260\n", "TabletButton Callback:  3 0 17 -260"},
        {"dial 6 -1234\n", "Dials Callback:  6 -1234"},
        {"buttonbox 5 up\n", "ButtonBox Callback:  5 1"},
    };
    // The second window first: with the focus there, a line must not fall
    // back to the main window, the first that has the callbacks.
    for (const XWindow* topLevel : {&*second_, &*main_}) {
        const std::string w = topLevel == &*main_ ? "Window 1 " : "Window 2 ";
        SCOPED_TRACE(w);
        pointTo(*topLevel, *topLevel, 20, 20);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sent);
            size_t mark = program_->stdoutSize();
            // A spaceball line after it: once that is logged, so is all
            // the line under test caused.
            ASSERT_TRUE(send(c.sent + std::string("spaceball button 1 down\n")));
            ASSERT_TRUE(program_->waitForStdoutAfter(mark, "SpaceButton Callback:  1 0\n")) << since(mark);
            std::vector<std::string> device;
            for (const std::string& line : unnumbered(since(mark)))
                if (line.find("Tablet") != std::string::npos || line.find("Dials") != std::string::npos ||
                    line.find("ButtonBox") != std::string::npos || line.find("Warning") != std::string::npos)
                    device.push_back(line);
            EXPECT_EQ(std::vector<std::string>{w + c.logged}, device) << "one line, in the focus window only";
        }
    }
}

// Key, pointer and window lines in the stream, given as a person would give
// them: through the X server, to whatever window X routes them to.
class EventtraceStreamInput : public EventtraceDevice {
protected:
    // "pointer move" to (wx, wy) of window, in screen coordinates.
    static std::string moveTo(const XWindow& window, int wx, int wy) {
        Rect g = window.geometry();
        return "pointer move " + std::to_string(g.x + wx) + " " + std::to_string(g.y + wy) + "\n";
    }
    // The warning callback's message lines after mark.
    std::vector<std::string> warnings(size_t mark) const {
        std::vector<std::string> out;
        std::vector<std::string> lines;
        std::string text = since(mark);
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find("Warning callback:") != std::string::npos)
                out.push_back(lines[i + 1]);
        return out;
    }
};

TEST_F(EventtraceStreamInput, KeysAndPointerGoToTheWindowUnderThePointerWithShiftHeld) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    // A click in the second window's upper half gives it the focus.
    size_t mark = program_->stdoutSize();
    ASSERT_TRUE(send(moveTo(*second_, 300, 100) + "pointer button 1 press\npointer button 1 release\n"));
    ASSERT_TRUE(waitLogged(mark, "Window 2 Mouse Click Callback:  0 1 300 100")) << since(mark);
    ASSERT_TRUE(waitUntil([&] { return second_->hasFocus(); }));

    // Into the subwindow, then keys there with Shift held, and a wheel step.
    mark = program_->stdoutSize();
    ASSERT_TRUE(send(moveTo(*sub_, 40, 30)));
    ASSERT_TRUE(waitLogged(mark, "Window 3 Mouse Passive Motion Callback:  40 30")) << since(mark);
    EXPECT_EQ((std::vector<std::string>{"Window 2 Entry Callback:  0", "Window 3 Entry Callback:  1"}),
              logged(since(mark), "Entry"));
    mark = program_->stdoutSize();
    ASSERT_TRUE(send("key press Shift_L\nkey press a\nkey release a\nkey release Shift_L\n"
                     "key press F5\nkey release F5\npointer button 4 press\npointer button 4 release\n"));
    ASSERT_TRUE(waitLogged(mark, "Window 3 Mouse Wheel Callback:  0 1 40 30")) << since(mark);
    std::vector<std::string> got;
    for (const std::string& line : unnumbered(since(mark)))
        if (line.find("Key") != std::string::npos || line.find("Wheel") != std::string::npos ||
            line.find("Mouse Click") != std::string::npos)
            got.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "Window 3 Special Key Callback:  112 40 30", "Window 3 Keyboard Callback:  65 40 30",
                  "Window 3 Key Release Callback:  65 40 30", "Window 3 Special Key Release Callback:  112 40 30",
                  "Window 3 Special Key Callback:  5 40 30", "Window 3 Special Key Release Callback:  5 40 30",
                  "Window 3 Mouse Wheel Callback:  0 1 40 30"}),
              got);
    EXPECT_TRUE(warnings(mark).empty()) << since(mark);
}

TEST_F(EventtraceStreamInput, AButtonThreePressOpensTheMenuAndTheReleaseChooses) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    size_t mark = program_->stdoutSize();
    ASSERT_TRUE(send(moveTo(*sub_, 100, 150) + "pointer button 3 press\n"));
    auto popup = waitForPopup(x, kMenuA);
    ASSERT_TRUE(popup) << "the subwindow's right button opens menu A";
    Point item = popupItemCentre(*popup, 2);
    ASSERT_TRUE(send("pointer move " + std::to_string(item.x) + " " + std::to_string(item.y) +
                     "\npointer button 3 release\n"));
    ASSERT_TRUE(waitLogged(mark, "Menu 1 MenuCallback for menu opened in Window 3 - value is 13")) << since(mark);
    EXPECT_TRUE(waitNoPopups(x));
    EXPECT_EQ(1, count(since(mark), "MenuCallback"));
    EXPECT_EQ(0, count(since(mark), "Mouse Click")) << "the menu's button is not the window's";
}

TEST_F(EventtraceStreamInput, WindowCloseLinesCloseAsTheWindowManagerWouldAndBadOnesWarn) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    // Each bad line is one warning naming its line; the good one after them
    // shows they were all read.
    size_t mark = program_->stdoutSize();
    ASSERT_TRUE(send("window close 9\nwindow close 3\nkey press NoSuchKey\nkey press F30\n"
                     "pointer move 99999 5\nwindow close 1\n"));
    ASSERT_TRUE(waitLogged(mark, "Window 1 Close Callback")) << since(mark);
    ASSERT_TRUE(main_->waitGone());
    std::vector<std::string> got = warnings(mark);
    const char* want[] = {
        "line 1: no window 9, skipped: \"window close 9\"",
        "line 2: window 3 is a subwindow, which cannot be closed so, skipped: \"window close 3\"",
        "line 3: unknown key name 'NoSuchKey', skipped: \"key press NoSuchKey\"",
        "line 4: the keyboard map has no key for this keysym, skipped: \"key press F30\"",
        "line 5: pointer position off the ",
    };
    ASSERT_EQ(std::size(want), got.size()) << since(mark);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NE(std::string::npos, got[i].find(want[i])) << got[i];

    // The last window closed so ends the program as a window-manager close does.
    ASSERT_TRUE(send("window close 2\n"));
    auto status = program_->waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(exitedWith(0), *status);
    EXPECT_EQ("Back from the 'Quillwin' main loop", program_->stdoutLines().back());
    EXPECT_EQ((std::vector<std::string>{"Window 1 Close Callback", "Window 2 Close Callback"}),
              logged(since(mark), "Close Callback"));
}

TEST_F(EventtraceStreamInput, AScreenshotLineSavesTheScreenAndAnUnwritablePathWarns) {
    startAndAnswer({"-vdev", fifo_.path()});
    ASSERT_FALSE(HasFatalFailure());

    const std::string dir = fs::path(fifo_.path()).parent_path();
    const std::string shot = dir + "/screen shot.png";
    size_t mark = program_->stdoutSize();
    ASSERT_TRUE(send("screenshot " + shot + "\nscreenshot " + dir + "/no/such/dir.png\nspaceball button 1 down\n"));
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "SpaceButton Callback:  1 0\n")) << since(mark);
    Image saved = Image::readPng(shot);
    ASSERT_FALSE(saved.empty()) << "no picture at " << shot;
    Image screen = x.grabScreen();
    ASSERT_EQ(screen.width(), saved.width());
    ASSERT_EQ(screen.height(), saved.height());
    // The windows as the server shows them: each of the four in its place.
    for (const XWindow* w : {&*main_, &*second_, &*sub_, &*subsub_}) {
        Rect g = w->geometry();
        EXPECT_EQ(0, differingPixels(w->grab(), saved.crop(g), 8)) << "window at " << g.x << "," << g.y;
    }
    std::vector<std::string> got = warnings(mark);
    ASSERT_EQ(1u, got.size()) << since(mark);
    EXPECT_NE(std::string::npos, got[0].find("line 2: cannot save the screenshot \"" + dir + "/no/such/dir.png\""))
        << got[0];
}

TEST_F(Eventtrace, ClosingOneWindowThenTheLast) {
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());

    size_t mark = program_->stdoutSize();
    main_->closeFromWindowManager();
    ASSERT_TRUE(waitLogged(mark, "Window 1 Close Callback")) << since(mark);
    ASSERT_TRUE(main_->waitGone());
    // The rest goes on.
    pointTo(*second_, *second_, 30, 30);
    x.typeKey("c");
    ASSERT_TRUE(waitLogged(mark, "Window 2 Keyboard Callback:  99 30 30")) << since(mark);
    EXPECT_TRUE(program_->running());

    second_->closeFromWindowManager();
    auto status = program_->waitForExit();
    ASSERT_TRUE(status.has_value()) << "the loop should return once the last window is closed";
    EXPECT_EQ(exitedWith(0), *status);
    std::vector<std::string> lines = program_->stdoutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Back from the 'Quillwin' main loop", lines.back());
    EXPECT_EQ((std::vector<std::string>{"Window 1 Close Callback", "Window 2 Close Callback"}),
              logged(since(mark), "Close Callback"))
        << "subwindows that go with their window call no close callback";
}

// The server's key auto-repeat, which eventtrace turns on at start.
bool serverRepeats(XServer& x) {
    XKeyboardState ks;
    XGetKeyboardControl(x.display(), &ks);
    return ks.global_auto_repeat == AutoRepeatModeOn;
}

void setServerRepeat(XServer& x, bool on) {
    XKeyboardControl kc;
    kc.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(x.display(), KBAutoRepeatMode, &kc);
    XSync(x.display(), False);
}

TEST_F(Eventtrace, ASignalPutsTheServersKeyRepeatBack) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        setServerRepeat(x, false);
        start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return serverRepeats(x); }));
        program_->sendSignal(sig);
        EXPECT_EQ(program_->waitForExit(), killedBy(sig));
        EXPECT_TRUE(waitUntil([&] { return !serverRepeats(x); })) << "left on";
    }
}

// The server drops the connection: the error goes through the program's
// handler, which waits for a line; the key repeat is put back meanwhile.
TEST_F(Eventtrace, ALostConnectionGoesThroughTheErrorHandler) {
    setServerRepeat(x, false);
    startAndAnswer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(serverRepeats(x));
    size_t mark = program_->stdoutSize();
    XKillClient(x.display(), main_->id());
    XSync(x.display(), False);
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Please enter something to exit: ")) << since(mark);
    std::smatch m;
    std::string out = since(mark);
    EXPECT_TRUE(std::regex_search(out, m, std::regex(" Error callback:\nlost connection to the X server\n"
                                                     "Please enter something to exit: $")))
        << out;
    EXPECT_TRUE(program_->running()) << "the error handler waits for input";
    EXPECT_TRUE(waitUntil([&] { return !serverRepeats(x); })) << "left on";
    ASSERT_TRUE(program_->writeStdin("bye\n"));
    EXPECT_EQ(program_->waitForExit(), exitedWith(1));
    EXPECT_EQ(program_->stderrText().find("lost connection"), std::string::npos) << program_->stderrText();
}

TEST_F(Eventtrace, StartUpProblemsGoThroughTheHandlers) {
    // A bad option is a warning, logged when it happens; a display that
    // cannot be opened is an error, which waits for a line (or the end of
    // input) and ends with status 1.
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "end of input");
        Program& p = run("eventtrace", {"-geometry", "bogus", "-display", ":59999"});
        ASSERT_TRUE(p.waitForStdout("Please enter something to exit: ")) << p.stdoutText();
        std::smatch m;
        std::string out = p.stdoutText();
        ASSERT_TRUE(std::regex_match(out, m,
                                     std::regex("     1 Warning callback:\n([^\n]*)\n"
                                                "     2 Error callback:\n([^\n]*)\n"
                                                "Please enter something to exit: ")))
            << out;
        EXPECT_NE(std::string::npos, m[1].str().find("bogus")) << m[1];
        EXPECT_NE(std::string::npos, m[2].str().find(":59999")) << m[2];
        EXPECT_TRUE(p.running()) << "the error handler waits for input";
        if (answered)
            ASSERT_TRUE(p.writeStdin("bye\n"));
        else
            p.closeStdin();
        auto status = p.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(exitedWith(1), *status);
        EXPECT_EQ(out, p.stdoutText()) << "nothing after the prompt";
    }
}

}  // namespace
}  // namespace qw::test
