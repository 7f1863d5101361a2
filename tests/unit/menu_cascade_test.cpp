// The platform-free pop-up menus against a small in-memory surface host:
// layout cut to the screen, placement of levels, the choice rules and the
// painted picture. The X11 surfaces are covered end to end (menu_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/menu_model.h"
#include "fonts/bitmap_font.h"
#include "menus/held_keys.h"
#include "menus/menu_cascade.h"
#include "menus/menu_layout.h"
#include "menus/menu_paint.h"
#include "warning_recorder.h"

namespace {

using namespace qw::menus;

// Runs the menu cascade, layout, painter and held-key bookkeeping in memory, with no window
// system. A fake host hands out fake surfaces that enter themselves in its list, so a test can see
// which levels are open and where they lie. The fixture fills the process-wide menu model, opens
// the top menu and sends pointer, button and key calls to the cascade, which appends its events to
// a vector that is turned into text for comparison. The later tests call layout, painting and key
// tracking directly.
struct FakeHost;

struct FakeSurface final : PopupSurface {
    FakeHost& host;
    int x, y, width, height;
    bool shown = false;
    std::string labels;
    // Defined after FakeHost, because the body needs the host's complete type to reach its list.
    FakeSurface(FakeHost& h, int x0, int y0, int w, int hgt);
    ~FakeSurface() override;
    void place(int nx, int ny, int w, int h) override { x = nx, y = ny, width = w, height = h; }
    void show() override { shown = true; }
    void setLabels(const std::string& text) override { labels = text; }
    void invalidate() override {}
    void present(const MenuImage&) override {}
};

struct FakeHost final : PopupHost {
    int sw = 640, sh = 480;
    // With the press at (20, 30) the menu is asked for at (120, 130), which leaves room on a 640
    // by 480 screen for a sub-menu to its right.
    int originX = 100, originY = 100;
    unsigned heldButtons = 0;  // what queryPointer reports
    int pointerX = 0, pointerY = 0;
    bool grabbed = false;
    // These pointers own nothing: createSurface gives ownership to its caller, and a surface
    // removes itself when destroyed. Levels open from the top down, so the index here is also the
    // level number.
    std::vector<FakeSurface*> surfaces;  // living, in creation order

    int screenWidth() const override { return sw; }
    int screenHeight() const override { return sh; }
    std::unique_ptr<PopupSurface> createSurface(int x, int y, int w, int h) override {
        return std::make_unique<FakeSurface>(*this, x, y, w, h);
    }
    bool windowOrigin(qw::NativeWindow* w, int& x, int& y) override {
        x = originX, y = originY;
        return w != nullptr;
    }
    // An assignment, not a comparison: it records the grab and reports success in one step.
    bool grab(PopupSurface&) override { return grabbed = true; }
    void ungrab() override { grabbed = false; }
    bool queryPointer(int& x, int& y, unsigned& buttons) override {
        x = pointerX, y = pointerY, buttons = heldButtons;
        return true;
    }
    void flush() override {}
};

FakeSurface::FakeSurface(FakeHost& h, int x0, int y0, int w, int hgt)
    : host(h), x(x0), y(y0), width(w), height(hgt) {
    host.surfaces.push_back(this);
}
FakeSurface::~FakeSurface() { std::erase(host.surfaces, this); }

// A stand-in window handle: the host never looks inside it.
qw::NativeWindow* fakeWindow() {
    // Only the address matters. It is non-null, so windowOrigin succeeds, and it stays valid for
    // the whole run.
    static char token;
    return reinterpret_cast<qw::NativeWindow*>(&token);
}

struct Menus {
    int top = 0, sub = 0;
};

// Top: Alpha -> 1, Beta -> 2, More -> sub; sub: Gamma -> 3, Delta -> 4.
Menus makeMenus() {
    qw::MenuModel& model = qw::menuModel();
    model.clear();
    Menus m;
    // The sub-menu is created first because the entry "More" needs its id.
    m.sub = model.create();
    model.addEntry(m.sub, "Gamma", 3);
    model.addEntry(m.sub, "Delta", 4);
    m.top = model.create();
    model.addEntry(m.top, "Alpha", 1);
    model.addEntry(m.top, "Beta", 2);
    model.addSubMenu(m.top, "More", m.sub);
    return m;
}

class MenuCascadeTest : public ::testing::Test {
public:  // the case table's scripts drive it too
    // The model is shared by the whole process, so menus left here would still be there for the
    // next test.
    void TearDown() override { qw::menuModel().clear(); }

    // Opens the top menu with the right button at (20, 30) in the window.
    void open(bool held) {
        // Bit 2 (value 4) stands for the right button. The same button is 2 in the call to open
        // but 3 in the press and release calls, which count from one.
        host.heldButtons = held ? 4u : 0u;
        host.pointerX = host.originX + 20;
        host.pointerY = host.originY + 30;
        ASSERT_TRUE(cascade.open(fakeWindow(), 7, ids.top, 20, 30, 2));
    }
    // Screen position of the middle of item `item` on level `level`.
    std::pair<int, int> centre(size_t level, int item) const {
        // at() throws when the level is not open, so a script that expected a sub-menu fails
        // instead of reading past the list.
        const FakeSurface* s = host.surfaces.at(level);
        // The top menu's row height serves for every level, since it comes from the font and
        // padding and not from the entries. Item 2 is centred two and a half rows below the
        // border.
        int itemHeight = layoutMenu(qw::menuModel().find(ids.top), host.sw, host.sh).itemHeight;
        return {s->x + s->width / 2, s->y + kBorder + item * itemHeight + itemHeight / 2};
    }
    void moveTo(size_t level, int item) {
        auto [x, y] = centre(level, item);
        cascade.pointerMoved(x, y);
    }
    // Moves the pointer before pressing, as a real mouse would, so the cascade already knows which
    // item lies under the click.
    void click(unsigned button, size_t level, int item) {
        auto [x, y] = centre(level, item);
        cascade.pointerMoved(x, y);
        cascade.buttonPressed(button, x, y, out);
        cascade.buttonReleased(button, x, y, out);
    }
    // "closed" and "chose MENU VALUE at X Y" lines for what the cascade reported.
    std::string reported() const {
        std::string text;
        // Events are written in the order they arrived, so an expected text such as "closed held
        // 0;chose top 2;" also demands that the close is reported before the choice.
        for (const qw::Event& e : out) {
            if (e.type == qw::EventType::MenuClosed)
                text += "closed held " + std::to_string(e.buttons) + ";";
            else if (e.type == qw::EventType::MenuChosen)
                text += "chose " + std::string(e.menu == ids.top ? "top " : "sub ") + std::to_string(e.value) +
                        ";";
        }
        return text;
    }

    Menus ids = makeMenus();
    // Must stay declared before the cascade. Members are destroyed in reverse order, so surfaces
    // the cascade still owns can take themselves off the host's list while it exists.
    FakeHost host;
    MenuCascade cascade{host};
    std::vector<qw::Event> out;
};

TEST_F(MenuCascadeTest, ChoiceRules) {
    using Script = std::function<void(MenuCascadeTest&)>;
    struct Case {
        const char* what;
        bool held;  // the opening press is still down when the menu opens
        Script script;
        const char* reported;
        bool stillOpen;
    } cases[] = {
        {"press, drag, release on an entry", true,
         [](MenuCascadeTest& t) {
             t.moveTo(0, 1);
             auto [x, y] = t.centre(0, 1);
             // The button that opened the menu is the one let go, so the close reports no buttons
             // held.
             t.cascade.buttonReleased(3, x, y, t.out);
         },
         "closed held 0;chose top 2;", false},
        {"release on the spot waits for a second click", true,
         [](MenuCascadeTest& t) {
             // One pixel from the press at (20, 30) still counts as the same spot.
             t.cascade.buttonReleased(3, t.host.originX + 21, t.host.originY + 31, t.out);
         },
         "", true},
        {"click-then-click into a sub-menu", true,
         [](MenuCascadeTest& t) {
             t.cascade.buttonReleased(3, t.host.originX + 20, t.host.originY + 30, t.out);
             t.moveTo(0, 2);
             ASSERT_EQ(t.host.surfaces.size(), 2u) << "hovering More opens its sub-menu";
             EXPECT_EQ(t.host.surfaces[1]->labels, "Gamma\nDelta");
             // Button 1 chooses here although button 3 opened the menu.
             t.click(1, 1, 0);
         },
         "closed held 0;chose sub 3;", false},
        {"a fast click already released opens for a click", false,
         [](MenuCascadeTest& t) {
             // The release of the opening click may arrive after the menu is up. It must neither
             // choose nor close, and the click that follows chooses Alpha.
             t.cascade.buttonReleased(3, t.host.originX + 20, t.host.originY + 30, t.out);
             t.click(1, 0, 0);
         },
         "closed held 0;chose top 1;", false},
        {"release on a sub-menu item chooses nothing", true,
         [](MenuCascadeTest& t) {
             t.moveTo(0, 2);
             auto [x, y] = t.centre(0, 2);
             t.cascade.buttonReleased(3, x, y, t.out);
         },
         "", true},
        {"Escape", true, [](MenuCascadeTest& t) { t.cascade.keyPressed(MenuKey::Escape, 0, 0, t.out); },
         "closed held 4;", false},
        {"Return chooses the highlighted entry", false,
         [](MenuCascadeTest& t) {
             t.moveTo(0, 1);
             // An unrelated key must leave the highlight on Beta for Enter to choose.
             t.cascade.keyPressed(MenuKey::Other, 0, 0, t.out);
             t.cascade.keyPressed(MenuKey::Enter, 0, 0, t.out);
         },
         "closed held 0;chose top 2;", false},
        {"a press off the menus", false,
         [](MenuCascadeTest& t) { t.cascade.buttonPressed(1, 600, 450, t.out); }, "closed held 0;", false},
        {"wheel steps off the menus", false,
         [](MenuCascadeTest& t) {
             // The same point closes the menu for button 1 in the row above, but button 4 is a
             // wheel step and must leave it open.
             t.cascade.buttonPressed(4, 600, 450, t.out);
             t.cascade.buttonReleased(4, 600, 450, t.out);
         },
         "", true},
        {"a surface lost", true, [](MenuCascadeTest& t) { t.cascade.surfaceLost(t.out); }, "closed held 4;",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture, so events of the previous row have to go first.
        out.clear();
        open(c.held);
        c.script(*this);
        EXPECT_EQ(reported(), c.reported);
        EXPECT_EQ(cascade.isOpen(), c.stillOpen);
        // The grab must last exactly as long as the menu: one kept after closing would hold on to
        // the user's input.
        EXPECT_EQ(host.grabbed, c.stillOpen);
        if (!c.stillOpen) {
            EXPECT_TRUE(host.surfaces.empty()) << "every level goes when the menu closes";
        }
        // Rows that leave the menu open need this before the next open. For the others the menu is
        // already closed, so a second close has to do no harm.
        cascade.close();
    }
}

TEST_F(MenuCascadeTest, LevelsStayOnTheScreenAndSubMenusOpenBesideTheirItem) {
    open(true);
    moveTo(0, 2);
    ASSERT_EQ(host.surfaces.size(), 2u);
    FakeSurface& top = *host.surfaces[0];
    // Valid only until the pointer moves to Alpha below, which destroys this level.
    FakeSurface& sub = *host.surfaces[1];
    EXPECT_EQ(top.x, host.originX + 20);
    EXPECT_EQ(sub.x, top.x + top.width - kBorder) << "on the right, sharing the frame";
    // The sub-menu has two rows, so its height without borders equals the two rows above More.
    EXPECT_EQ(sub.y, top.y + 2 * (sub.height - 2 * kBorder) / 2) << "its first item level with More";
    moveTo(0, 0);
    EXPECT_EQ(host.surfaces.size(), 1u) << "a plain entry closes deeper levels";
    cascade.close();

    // Near the lower right corner: the menu is pushed back onto the screen
    // and the sub-menu flips to the left.
    host.originX = host.sw - 30;
    // The press now falls at (630, 470) on a 640 by 480 screen, ten pixels from both edges, so the
    // menu cannot fit where it is asked for.
    host.originY = host.sh - 40;
    open(true);
    FakeSurface& corner = *host.surfaces[0];
    EXPECT_EQ(corner.x + corner.width, host.sw);
    EXPECT_EQ(corner.y + corner.height, host.sh);
    moveTo(0, 2);
    ASSERT_EQ(host.surfaces.size(), 2u);
    // Flipped, the sub-menu's right border overlaps the parent's left border, mirroring the shared
    // frame on the other side.
    EXPECT_EQ(host.surfaces[1]->x + host.surfaces[1]->width - kBorder, corner.x);

    // The link to the sub-menu goes: so does its level.
    qw::menuModel().changeToEntry(ids.top, 3, "Less", 9);
    // Position 3 in the change above counts from one and is the item the tests reach as 2. The
    // cascade is told of the edit and must then both drop the orphaned level and publish the new
    // label.
    cascade.modelChanged();
    EXPECT_EQ(host.surfaces.size(), 1u);
    EXPECT_EQ(host.surfaces[0]->labels, "Alpha\nBeta\nLess");
}

// A window system that shows a level elsewhere than asked (a compositor
// sliding a pop-up onto its output): choices and sub-menus go by where it shows.
TEST_F(MenuCascadeTest, ALevelPlacedElsewhereIsHitAndOpensSubMenusWhereItShows) {
    open(true);
    FakeSurface& top = *host.surfaces[0];
    // Copied before the move, because top refers to the live surface and would show the new
    // position.
    const int askedX = top.x, askedY = top.y;
    top.x += 200;
    top.y += 90;
    // Moving the fake surface alone tells the cascade nothing; this call reports the position it
    // must use from now on.
    cascade.levelPlaced(top, top.x, top.y);

    moveTo(0, 2);
    ASSERT_EQ(host.surfaces.size(), 2u) << "More, where the level shows, opens its sub-menu";
    EXPECT_EQ(host.surfaces[1]->x, top.x + top.width - kBorder);
    EXPECT_EQ(host.surfaces[1]->y, top.y + 2 * (host.surfaces[1]->height - 2 * kBorder) / 2);

    // Where the level was asked to be is now off the menus.
    cascade.pointerMoved(askedX + 5, askedY + 5);
    moveTo(0, 1);
    auto [x, y] = centre(0, 1);
    cascade.buttonReleased(3, x, y, out);
    EXPECT_EQ(reported(), "closed held 0;chose top 2;");
}

TEST(MenuLayout, CutsRowsAndLabelsToTheScreen) {
    qw::MenuModel& model = qw::menuModel();
    model.clear();
    const qw::BitmapFont& font = qw::fontHelvetica18;
    int itemHeight = font.lineHeight + 2 * kPadY;

    int tall = model.create();
    for (int i = 0; i < 100; ++i)
        model.addEntry(tall, "Item", i);
    MenuLayout t = layoutMenu(model.find(tall), 640, 300);
    // Whole rows only: both borders come off the height first, and the division drops a partly
    // visible last row.
    EXPECT_EQ(t.rows, (300 - 2 * kBorder) / itemHeight);
    EXPECT_LE(t.height, 300);

    int wide = model.create();
    model.addEntry(wide, std::string(400, 'W'), 1);
    model.addEntry(wide, "two\nlines", 2);
    MenuLayout w = layoutMenu(model.find(wide), 200, 300);
    EXPECT_LE(w.width, 200);
    ASSERT_EQ(w.texts.size(), 2u);
    EXPECT_EQ(w.texts[0].substr(w.texts[0].size() - 4), "W...");
    // Widths 150, 157 and so on up to 297 make the cut fall at different points within a letter,
    // which a single width could miss.
    for (int screen = 150; screen < 300; screen += 7) {
        std::string cut = layoutMenu(model.find(wide), screen, 300).texts[0];
        int room = screen - 2 * kBorder - 2 * kPadX;
        EXPECT_LE(textWidth(font, cut), room) << screen;
        // The label is all W, so putting one back at the front is as wide as keeping one more
        // before the dots. If that still fitted, the cut took too much.
        EXPECT_GT(textWidth(font, "W" + cut), room) << screen << ": cut no shorter than needed";
    }
    // Labels are joined by newlines, so one inside a label has to become a space or the entry
    // would read as two.
    EXPECT_EQ(publishedLabels(w), w.texts[0] + "\ntwo lines");

    int empty = model.create();
    MenuLayout e = layoutMenu(model.find(empty), 640, 480);
    EXPECT_EQ(e.width, kMinWidth);
    EXPECT_EQ(e.height, 2 * kBorder + itemHeight) << "an empty menu still shows as a box";

    // Only the first entries that fit are shown, with one warning per menu.
    WarningRecorder warnings;
    FakeHost host;
    // The same height as the layout t above, so t.rows is also the number the warning must name.
    host.sh = 300;
    MenuCascade cascade(host);
    // Opened twice on purpose: comparing the whole list shows that the second opening adds no
    // further warning.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cascade.open(fakeWindow(), 1, tall, 0, 0, 0));
        cascade.close();
    }
    EXPECT_EQ(warnings.warnings(), (std::vector<std::string>{"menu " + std::to_string(tall) + " has 100 entries; only the first " +
                                                              std::to_string(t.rows) + " fit on the screen"}));
    model.clear();
}

TEST(MenuPaint, RowsHighlightAndSubMenuMarks) {
    Menus ids = makeMenus();
    qw::MenuModel& model = qw::menuModel();
    const qw::Menu& top = *model.find(ids.top);
    MenuLayout l = layoutMenu(&top, 640, 480);
    auto at = [](const MenuImage& img, int x, int y) {
        // Four bytes a pixel, row after row from the top: in an image 100 wide, pixel (3, 2)
        // starts at byte (2 * 100 + 3) * 4 = 812.
        const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // Counts exact colour matches inside one item's row, leaving out the frame on both sides.
    auto count = [&](const MenuImage& img, int item, Rgb c) {
        int n = 0;
        for (int y = kBorder + item * l.itemHeight; y < kBorder + (item + 1) * l.itemHeight; ++y)
            for (int x = kBorder; x < img.width - kBorder; ++x)
                n += at(img, x, y) == c;
        return n;
    };
    MenuImage img = paintMenu(top, l, l.width, l.height, 1, -1);
    ASSERT_EQ(img.rgba.size(), size_t(l.width) * size_t(l.height) * 4);
    EXPECT_EQ(at(img, 0, 0), kFrame);
    EXPECT_EQ(at(img, l.width - 1, l.height - 1), kFrame);
    EXPECT_GT(count(img, 0, kText), 20) << "Alpha in the text colour";
    EXPECT_EQ(count(img, 0, kHighlight), 0);
    // The lit background must cover more of the row than the letters drawn on it.
    EXPECT_GT(count(img, 1, kHighlight), count(img, 1, kHighlightText)) << "Beta lit";
    EXPECT_GT(count(img, 1, kHighlightText), 20);
    // The mark, as GL fills it: pixels whose centres lie exactly on a
    // slanted edge stay out (the tip's and the back corners').
    int right = l.width - kBorder - kPadX / 2 - 2, mid = kBorder + 2 * l.itemHeight + l.itemHeight / 2;
    EXPECT_EQ(at(img, right - 2, mid), kText);
    EXPECT_EQ(at(img, right - 1, mid), kBackground);
    // The back edge of the mark is its tallest column. With an arrow width of 5 it would run from
    // mid - 4 to mid + 3, eight pixels, and the two checks after these find background just beyond
    // each end.
    EXPECT_EQ(at(img, right - kArrowWidth, mid - kArrowWidth + 1), kText);
    EXPECT_EQ(at(img, right - kArrowWidth, mid + kArrowWidth - 2), kText);
    EXPECT_EQ(at(img, right - kArrowWidth, mid - kArrowWidth), kBackground);
    EXPECT_EQ(at(img, right - kArrowWidth, mid + kArrowWidth - 1), kBackground);

    // A sub-menu item whose menu is gone shows grey and never lit.
    model.destroy(ids.sub);
    // Asks for row 2 to be highlighted, so the missing highlight comes from the dead link. The
    // layout is the one made while the sub-menu still existed.
    MenuImage dead = paintMenu(top, l, l.width, l.height, 2, -1);
    EXPECT_EQ(count(dead, 2, kHighlight), 0);
    EXPECT_GT(count(dead, 2, kDeadText), 20);
    model.clear();
}

TEST(HeldKeys, KeysTakenWhileOpenStayTheMenusUntilReleased) {
    HeldKeys keys;
    EXPECT_FALSE(keys.takePress(38, false)) << "a key pressed with no menu is the program's";
    EXPECT_FALSE(keys.takeRelease(38, false, false));
    // From here key 38 belongs to the menu, because its press came while one was open.
    EXPECT_TRUE(keys.takePress(38, true));
    // The menu closed; the key's repeats and its release are still the menu's.
    EXPECT_TRUE(keys.takeRelease(38, false, true));
    // No menu is open now, yet the press is taken: the release before it was marked as part of a
    // repeat, so the key still counts as held.
    EXPECT_TRUE(keys.takePress(38, false));
    EXPECT_TRUE(keys.takeRelease(38, false, false));
    EXPECT_FALSE(keys.takePress(38, false)) << "released: the next press is the program's";

    EXPECT_TRUE(keys.takePress(200, true));
    // One bit for each of 256 keys, all clear, so key 200 is not down and has to be forgotten.
    char down[32] = {};
    keys.keepDown(down);  // released while the focus was elsewhere
    EXPECT_FALSE(keys.takeRelease(200, false, false));
}

}  // namespace
