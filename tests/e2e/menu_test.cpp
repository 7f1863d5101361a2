// Pop-up menus through menuprobe, which prints every menu choice, status and
// state call and every mouse callback it receives.
#include <cstdlib>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"

namespace qw::test {
namespace {

constexpr int kRight = 3;
constexpr int kLeft = 1;
constexpr int kMiddle = 2;
constexpr const char* kTopLabels = "Alpha\nBeta\nMore";
constexpr const char* kSubLabels = "Gamma\nDelta";

struct Ids {
    int window = 0, top = 0, sub = 0, items = 0;
};

// Under headless the screen is 1280x1024 and menuprobe's window stands where
// it asks to be: at 100,100, or 320x220 in from the lower right corner.
constexpr Rect kHeadlessScreen{0, 0, 1280, 1024};

class MenuTest : public BackendTest {
protected:
    // Starts menuprobe and waits until its window is managed and drawn.
    ScreenWindow start(std::vector<std::string> args = {}) {
        const bool corner = std::find(args.begin(), args.end(), "corner") != args.end();
        probe_ = &run("menuprobe", {.args = std::move(args)});
        EXPECT_TRUE(probe_->waitForStdout("ready"));
        const Rect place = corner ? Rect{kHeadlessScreen.width - 320, kHeadlessScreen.height - 220, 300, 200}
                                  : Rect{100, 100, 300, 200};
        auto w = desk.waitForWindow("menuprobe", place);
        if (!w)
            throw std::runtime_error("menuprobe window did not appear");
        if (w->wayland()) {
            // sway places top-levels itself: it is asked to move this one there.
            if (corner && !desk.differences().placesTopLevels) {
                const Rect out = desk.sway().output();
                EXPECT_TRUE(w->wayland()->moveTo(out.width - 320, out.height - 220)) << w->geometry();
            }
            // Its tree changes before the window takes input where the tree
            // says: it does once a click there lands (the middle button has
            // no menu). The clicks are not the case's own lines.
            EXPECT_TRUE(waitUntil([&] {
                w->click(kMiddle, 20, 20);
                return probe_->waitForStdout("mouse 1 1 20 20", Millis{200});
            })) << w->geometry();
            ownLinesFrom_ = probe_->stdoutLines().size();
        }
        std::sscanf(probe_->stdoutText().c_str(), "ready window %d top %d sub %d items %d", &ids_.window, &ids_.top,
                    &ids_.sub, &ids_.items);
        return *w;
    }
    Rect screenRect() {
        if (headless())
            return kHeadlessScreen;
        return desk.wayland() ? desk.sway().output() : desk.x11().screen();
    }

    // Waits until item `index` of the pop-up shows lit, unlike the item
    // beside it: the pointer's move over it has been drawn.
    static bool waitLit(const ShownPopup& popup, int index) {
        const int other = index == 0 ? 1 : 0;
        return waitUntil([&] {
            Image shot = popup.grab();
            return !shot.empty() && shot.dominant(popupItemRow(popup, index)) != shot.dominant(popupItemRow(popup, other));
        });
    }

    // The case's own lines: after the clicks that find the window ready.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = probe_->stdoutLines();
        all.erase(all.begin(), all.begin() + std::min(ownLinesFrom_, all.size()));
        return all;
    }

    // Lines starting with one of the prefixes, in order.
    std::vector<std::string> linesStarting(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            for (std::string_view p : prefixes)
                if (line.rfind(p, 0) == 0)
                    out.push_back(line);
        return out;
    }

    // Types a key into the window and waits for the program's echo: whatever
    // the menu was going to print has been printed by then.
    void barrier(const ScreenWindow& window, const char* key) {
        ASSERT_TRUE(window.activate());
        desk.typeKey(key);
        ASSERT_TRUE(probe_->waitForStdout(std::string("key ") + key));
    }

    std::string expectedStatus(int state, int wx, int wy) const {
        char text[96];
        std::snprintf(text, sizeof text, "status %d at %d %d menu %d window %d", state, wx, wy, ids_.top, ids_.window);
        return text;
    }

    Program* probe_ = nullptr;
    Ids ids_;
    size_t ownLinesFrom_ = 0;
};

// The cases that need X itself: XInput, pop-ups read or destroyed through X.
class MenuTestOnX11 : public MenuTest {};

TEST_P(MenuTest, PressDragReleaseChoosesWithStatusAroundIt) {
    ScreenWindow window = start();
    EXPECT_EQ(ids_.items, 3) << "glutGet(GLUT_MENU_NUM_ITEMS) on the current (top) menu";
    Rect client = window.geometry();

    // An unattached button still reaches the mouse callback.
    window.click(kMiddle, 20, 20);
    ASSERT_TRUE(probe_->waitForStdout("mouse 1 1 20 20"));

    auto popup = pressMenu(desk, window, kRight, 40, 30, kTopLabels);
    ASSERT_TRUE(popup) << "no pop-up after a right press";
    ASSERT_TRUE(probe_->waitForStdout(expectedStatus(1, 40, 30)));
    Rect g = popup->geometry();
    EXPECT_TRUE(g.contains(client.x + 40, client.y + 30)) << "the menu opens at the pointer: " << g;

    // The entry under the pointer is highlighted, the others are not.
    auto rowColour = [&](int item) {
        Image shot = popup->grab();
        return shot.dominant(popupItemRow(*popup, item));
    };
    Point beta = popupItemCentre(*popup, 1);
    desk.movePointer(beta.x, beta.y);
    ASSERT_TRUE(waitUntil([&] { return rowColour(1) != rowColour(0); })) << "no highlight under the pointer";
    Rgb plain = rowColour(0), lit = rowColour(1);
    EXPECT_EQ(rowColour(2), plain);
    Point alpha = popupItemCentre(*popup, 0);
    desk.movePointer(alpha.x, alpha.y);
    ASSERT_TRUE(waitUntil([&] { return rowColour(0) == lit && rowColour(1) == plain; }))
        << "the highlight does not follow the pointer";

    desk.movePointer(beta.x, beta.y);
    desk.buttonUp(kRight);
    ASSERT_TRUE(probe_->waitForStdout("choice menu"));
    EXPECT_TRUE(waitNoPopups(desk));

    char choice[96];
    std::snprintf(choice, sizeof choice, "choice menu %d value 2 window %d", ids_.top, ids_.window);
    std::vector<std::string> want = {"mouse 1 0 20 20", "mouse 1 1 20 20", expectedStatus(1, 40, 30), "state 1",
                                     expectedStatus(0, beta.x - client.x, beta.y - client.y), "state 0", choice};
    EXPECT_EQ(linesStarting({"mouse", "status", "state", "choice"}), want)
        << "the opening press and its release must not reach the mouse callback";
}

// Such a window takes its pointer events through XInput, whose press grab
// the menu's own grab has to take over.
TEST_P(MenuTestOnX11, WindowsThatTakeTouchesStillGetClicksAndOpenMenusOnAPress) {
    XServer& x = desk.x11();
    XWindow window = *start({"touch"}).x11();
    window.click(kLeft, 20, 25);
    ASSERT_TRUE(probe_->waitForStdout("mouse 0 1 20 25")) << probe_->stdoutText();
    auto popup = pressMenu(x, window, kRight, 40, 30, kTopLabels);
    ASSERT_TRUE(popup) << "no pop-up after a right press";
    Point beta = popupItemCentre(*popup, 1);
    x.movePointer(beta.x, beta.y);
    x.buttonUp(kRight);
    char choice[96];
    std::snprintf(choice, sizeof choice, "choice menu %d value 2 window %d", ids_.top, ids_.window);
    ASSERT_TRUE(probe_->waitForStdout(choice)) << probe_->stdoutText();
    EXPECT_TRUE(waitNoPopups(x));
    EXPECT_EQ(linesStarting({"mouse", "multi"}), (std::vector<std::string>{"mouse 0 0 20 25", "mouse 0 1 20 25"}));
}

TEST_P(MenuTest, ClickThenClickChoosesFromASubMenuWithItsUserData) {
    ScreenWindow window = start();
    window.click(kRight, 50, 40);
    auto top = waitForPopup(desk, kTopLabels);
    ASSERT_TRUE(top) << "a right click should leave the menu open";

    Point more = popupItemCentre(*top, 2);
    desk.movePointer(more.x, more.y);
    auto sub = waitForPopup(desk, kSubLabels);
    ASSERT_TRUE(sub) << "hovering the sub-menu item opens it";
    Rect tg = top->geometry(), sg = sub->geometry();
    EXPECT_GE(sg.x, tg.x + tg.width - 2) << "the sub-menu opens beside its menu: " << tg << " " << sg;
    EXPECT_NEAR(sg.y, tg.y + tg.height * 2 / 3, 4) << "level with its item";

    Point delta = popupItemCentre(*sub, 1);
    desk.movePointer(delta.x, delta.y);
    desk.buttonDown(kLeft);
    desk.buttonUp(kLeft);
    char choice[96];
    std::snprintf(choice, sizeof choice, "choice menu %d value 4 window %d data sub-data", ids_.sub, ids_.window);
    ASSERT_TRUE(probe_->waitForStdout(choice)) << "the sub-menu's callback, with it as the current menu";
    EXPECT_TRUE(waitNoPopups(desk));
    EXPECT_TRUE(linesStarting({"mouse"}).empty()) << "menu clicks are not the window's";
    EXPECT_EQ(linesStarting({"choice"}).size(), 1u);
}

TEST_P(MenuTest, EscapeOutsideClickAndOutsideReleaseCloseWithoutChoice) {
    ScreenWindow window = start();
    Rect client = window.geometry();
    struct Case {
        const char* what;
        bool clickOpen;  // open with a click (else keep the button down)
        void (*close)(Desktop&, const Rect& client);
    } cases[] = {
        {"Escape", true, [](Desktop& desk, const Rect&) { desk.typeKey("Escape"); }},
        {"click outside", true,
         [](Desktop& desk, const Rect& c) {
             desk.movePointer(c.x + c.width + 300, c.y + c.height + 200);
             desk.buttonDown(kLeft);
             desk.buttonUp(kLeft);
         }},
        {"release outside", false,
         [](Desktop& desk, const Rect& c) {
             desk.movePointer(c.x + c.width + 300, c.y + c.height + 200);
             desk.buttonUp(kRight);
         }},
    };
    const char* barriers[] = {"a", "b", "c"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        size_t mark = probe_->stdoutSize();
        if (c.clickOpen)
            window.click(kRight, 60, 50);
        else
            window.press(kRight, 60, 50);
        auto popup = waitForPopup(desk, kTopLabels);
        ASSERT_TRUE(popup);
        // Over an entry, so that a wrong choice would have something to pick.
        Point beta = popupItemCentre(*popup, 1);
        desk.movePointer(beta.x, beta.y);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "status 1"));
        // Closed once the highlight is up, not while it is being drawn.
        ASSERT_TRUE(waitLit(*popup, 1));
        c.close(desk, client);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "status 0"));
        EXPECT_TRUE(waitNoPopups(desk));
        barrier(window, barriers[i]);
        std::string since = probe_->stdoutSince(mark);
        EXPECT_EQ(since.find("choice"), std::string::npos) << since;
        EXPECT_NE(since.find("state 0"), std::string::npos) << since;
    }
}

TEST_P(MenuTestOnX11, MenuChangedWhileShownRedrawsAndStillChooses) {
    XServer& x = desk.x11();
    XWindow window = *start({"churn"}).x11();
    window.press(kRight, 40, 40);
    std::optional<XWindow> popup;
    ASSERT_TRUE(waitUntil([&] {
        auto shown = shownPopups(x);
        if (shown.empty())
            return false;
        popup = shown.front();
        return popupLabels(*popup).rfind("Alpha", 0) == 0;
    }));
    std::string first = popupLabels(*popup);
    ASSERT_TRUE(waitUntil([&] { return popupLabels(*popup) != first; })) << "the open menu did not follow the change";
    Image before = popup->grab();
    ASSERT_TRUE(waitUntil([&] { return differingPixels(popup->grab(), before) > 0; }))
        << "the changed label was not redrawn";

    Point beta = popupItemCentre(*popup, 1);
    x.movePointer(beta.x, beta.y);
    x.buttonUp(kRight);
    char choice[96];
    std::snprintf(choice, sizeof choice, "choice menu %d value 2 window %d", ids_.top, ids_.window);
    EXPECT_TRUE(probe_->waitForStdout(choice));
    EXPECT_TRUE(waitNoPopups(x));
    EXPECT_TRUE(probe_->running());
}

TEST_P(MenuTest, DestroyingAShownMenuClosesThePopUpAndLeavesADeadItem) {
    ScreenWindow window = start({"doomed"});
    auto top = pressMenu(desk, window, kRight, 40, 40, kTopLabels);
    ASSERT_TRUE(top);
    Point more = popupItemCentre(*top, 2);
    desk.movePointer(more.x, more.y);
    ASSERT_TRUE(waitForPopup(desk, kSubLabels)) << "the sub-menu must be up before the program destroys it";
    ASSERT_TRUE(probe_->waitForStdout("destroyed menu"));
    EXPECT_TRUE(waitNoPopups(desk));
    ASSERT_TRUE(probe_->waitForStdout("status 0"));
    desk.buttonUp(kRight);

    // The item that led to it stays, leading nowhere; the menu still works.
    top = pressMenu(desk, window, kRight, 40, 40, kTopLabels);
    ASSERT_TRUE(top);
    desk.movePointer(more.x, more.y);
    desk.buttonDown(kLeft);  // a click on the dead item neither chooses nor closes
    desk.buttonUp(kLeft);
    Point beta = popupItemCentre(*top, 1);
    desk.movePointer(beta.x, beta.y);
    desk.buttonUp(kRight);
    char choice[96];
    std::snprintf(choice, sizeof choice, "choice menu %d value 2 window %d", ids_.top, ids_.window);
    ASSERT_TRUE(probe_->waitForStdout(choice));
    EXPECT_TRUE(waitNoPopups(desk));
    EXPECT_EQ(linesStarting({"choice"}).size(), 1u);
    EXPECT_TRUE(linesStarting({"mouse"}).empty()) << "the held button's release was the menu's too";
    EXPECT_TRUE(probe_->running());
}

TEST_P(MenuTest, MenusNearTheScreenCornerStayOnScreen) {
    ScreenWindow window = start({"corner"});
    Rect client = window.geometry();
    Rect screen = screenRect();
    ASSERT_GT(client.x + 280, screen.width - 150) << "the window should sit in the corner: " << client;
    auto top = pressMenu(desk, window, kRight, client.width - 5, client.height - 5, kTopLabels);
    ASSERT_TRUE(top);
    Point more = popupItemCentre(*top, 2);
    desk.movePointer(more.x, more.y);
    auto sub = waitForPopup(desk, kSubLabels);
    ASSERT_TRUE(sub);
    for (const ShownPopup* p : {&*top, &*sub}) {
        Rect g = p->geometry();
        EXPECT_EQ(g.intersect(screen), g) << "off screen: " << g;
    }
    EXPECT_TRUE(top->geometry().intersect(sub->geometry()).width <= 2)
        << "the sub-menu goes beside its menu, not over it";
    desk.buttonUp(kRight);
}

// Another client may destroy a pop-up under an open menu: the menu closes as
// if cancelled, and the next click is the window's again.
TEST_P(MenuTestOnX11, APopUpDestroyedByAnotherClientCancelsTheMenu) {
    XServer& x = desk.x11();
    XWindow window = *start().x11();
    Rect client = window.geometry();
    for (bool subMenu : {false, true}) {
        SCOPED_TRACE(subMenu ? "a sub-menu's pop-up" : "the menu's pop-up");
        size_t mark = probe_->stdoutSize();
        window.click(kRight, 40, 30);
        auto top = waitForPopup(x, kTopLabels);
        ASSERT_TRUE(top);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "status 1"));
        std::optional<XWindow> victim = top;
        if (subMenu) {
            Point more = popupItemCentre(*top, 2);
            x.movePointer(more.x, more.y);
            victim = waitForPopup(x, kSubLabels);
            ASSERT_TRUE(victim);
        }
        Point alpha = popupItemCentre(*top, 0), beta = popupItemCentre(*top, 1);
        XDestroyWindow(x.display(), victim->id());
        XSync(x.display(), False);
        // Over where the menu was, which is inside the window: the moves
        // may still ask the lost pop-up for a redraw.
        x.movePointer(beta.x, beta.y);
        x.movePointer(alpha.x, alpha.y);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "status 0")) << probe_->stdoutSince(mark);
        EXPECT_TRUE(waitNoPopups(x));
        x.buttonDown(kLeft);
        x.buttonUp(kLeft);
        char release[64];
        std::snprintf(release, sizeof release, "mouse 0 1 %d %d", alpha.x - client.x, alpha.y - client.y);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, release)) << probe_->stdoutSince(mark);
        EXPECT_EQ(probe_->stdoutSince(mark).find("choice"), std::string::npos) << probe_->stdoutSince(mark);
    }
    EXPECT_EQ(probe_->stderrText().find("X error"), std::string::npos) << probe_->stderrText();
    EXPECT_TRUE(probe_->running());
}

// However many entries and however long the labels, a pop-up fits on the
// screen and still chooses: a tall menu shows the entries that fit (and
// says so once), a long label is cut with "...".
TEST_P(MenuTestOnX11, HugeMenusStayWithinTheScreen) {
    struct Case {
        const char* arg;
        const char* firstLabels;  // the labels start so
        int item;                 // the item to choose, from 0; -1 the last shown
        int value;                // what it gives, 0: its number
    } cases[] = {
        {"tall", "Item 1\nItem 2\n", -1, 0},
        {"wide", "Short\nWide\x01\x02\x03", 1, 2},
    };
    XServer& x = desk.x11();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        XWindow window = *start({c.arg}).x11();
        Rect screen = x.screen();
        for (int round = 0; round < 2; ++round) {
            size_t mark = probe_->stdoutSize();
            window.press(kMiddle, 40, 30);
            std::optional<XWindow> popup;
            ASSERT_TRUE(waitUntil([&] {
                auto shown = shownPopups(x);
                if (!shown.empty() && popupLabels(shown.front()).rfind(c.firstLabels, 0) == 0)
                    popup = shown.front();
                return popup.has_value();
            })) << "no pop-up";
            Rect g = popup->geometry();
            EXPECT_EQ(g.intersect(screen), g) << "off screen: " << g;
            std::string labels = popupLabels(*popup);
            int rows = popupItemCount(*popup);
            if (c.arg == std::string("tall")) {
                EXPECT_GT(g.height, screen.height * 9 / 10) << g;
                EXPECT_LT(rows, 2428);
                EXPECT_EQ(labels.substr(labels.rfind('\n') + 1), "Item " + std::to_string(rows));
            } else {
                EXPECT_GT(g.width, screen.width * 9 / 10) << g;
                EXPECT_EQ(labels.substr(labels.size() - 3), "...");
            }
            int item = c.item < 0 ? rows - 1 : c.item;
            Point p = popupItemCentre(*popup, item);
            x.movePointer(p.x, p.y);
            x.buttonUp(kMiddle);
            char choice[96];
            std::snprintf(choice, sizeof choice, "choice menu %d value %d window %d", ids_.top + 1,
                          c.value ? c.value : item + 1, ids_.window);
            ASSERT_TRUE(probe_->waitForStdoutAfter(mark, choice)) << probe_->stdoutSince(mark);
            EXPECT_TRUE(waitNoPopups(x));
        }
        std::string warnings = probe_->stderrText();
        EXPECT_EQ(warnings.find("X error"), std::string::npos) << warnings;
        size_t warned = warnings.find("fit on the screen");
        bool tall = c.arg == std::string("tall");
        EXPECT_EQ(warned != std::string::npos, tall) << warnings;
        if (tall) {
            EXPECT_EQ(warnings.find("fit on the screen", warned + 1), std::string::npos) << "warned once: " << warnings;
        }
        probe_->stop();
        ASSERT_TRUE(window.waitGone());
    }
}

INSTANTIATE_TEST_SUITE_P(, MenuTest, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, MenuTestOnX11, x11Only(), backendCaseName);

}  // namespace
}  // namespace qw::test
