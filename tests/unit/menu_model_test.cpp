// Pop-up menus without a display: the model (numbering, edits, sub-menu
// links), destruction with its callbacks, and the API's misuse reports.
#include <gtest/gtest.h>
#include <quillwin/quillwin.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/menu.h"
#include "core/menu_model.h"
#include "core/menu_system.h"
#include "core/state.h"

namespace {

using qw::MenuEdit;
using qw::MenuModel;

// The menu must exist: the result of find is dereferenced without a check, and find returns null
// for an id that has been destroyed.
std::vector<std::string> labels(const MenuModel& model, int menu) {
    std::vector<std::string> out;
    for (const qw::MenuItem& item : model.find(menu)->items)
        out.push_back(item.label);
    return out;
}

TEST(MenuModel, NewMenuIsCurrentAndIdsAreNeverReused) {
    MenuModel model;
    int a = model.create();
    EXPECT_EQ(model.current(), a);
    int b = model.create();
    EXPECT_EQ(model.current(), b);
    EXPECT_NE(a, b);
    EXPECT_GE(a, 1);

    // Selecting an existing menu succeeds without creating anything, so the current menu can move
    // back to an older one.
    EXPECT_TRUE(model.setCurrent(a));
    EXPECT_EQ(model.current(), a);
    EXPECT_FALSE(model.setCurrent(b + 100));
    EXPECT_EQ(model.current(), a) << "a bad id must leave the current menu alone";

    EXPECT_TRUE(model.destroy(a));
    EXPECT_EQ(model.current(), 0) << "destroying the current menu leaves none current";
    EXPECT_FALSE(model.destroy(a));
    // Created after a was destroyed, so its id would equal a if freed ids were handed out again.
    int c = model.create();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // The surviving ids come back in creation order, with no gap or placeholder for a.
    EXPECT_EQ(model.ids(), (std::vector<int>{b, c}));
}

TEST(MenuModel, ItemsAreNumberedFromOneAndRenumberAfterRemoval) {
    MenuModel model;
    int m = model.create();
    ASSERT_EQ(model.addEntry(m, "one", 1), MenuEdit::Ok);
    ASSERT_EQ(model.addEntry(m, "two", 2), MenuEdit::Ok);
    ASSERT_EQ(model.addEntry(m, "three", 3), MenuEdit::Ok);
    EXPECT_EQ(model.itemCount(m), 3);

    // Callers count items from one while the items vector counts from zero, so item 1 is items[0]
    // here and item 2 is items[1] further down.
    ASSERT_EQ(model.changeToEntry(m, 1, "first", 10), MenuEdit::Ok);
    EXPECT_EQ(labels(model, m), (std::vector<std::string>{"first", "two", "three"}));
    EXPECT_EQ(model.find(m)->items[0].value, 10);

    // Removal closes the gap instead of leaving a hole: "three" moves from number 3 to number 2,
    // so a number kept from before a removal may name another item afterwards.
    ASSERT_EQ(model.removeItem(m, 2), MenuEdit::Ok);
    EXPECT_EQ(labels(model, m), (std::vector<std::string>{"first", "three"}));
    // Item 2 is now what was item 3.
    ASSERT_EQ(model.changeToEntry(m, 2, "last", 30), MenuEdit::Ok);
    EXPECT_EQ(labels(model, m), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(model.find(m)->items[1].value, 30);
}

TEST(MenuModel, EditsOutsideTheItemsOrOnMissingMenusAreRefused) {
    MenuModel model;
    int m = model.create();
    model.addEntry(m, "a", 1);
    model.addEntry(m, "b", 2);
    int sub = model.create();
    // The edits run while this array is being initialised, in the order written, and the loop
    // below only compares their stored results. Menu m holds two items throughout, so the valid
    // numbers are 1 and 2, and 0, 3 and -1 all fall outside.
    struct Case {
        const char* what;
        MenuEdit got;
        MenuEdit want;
    } cases[] = {
        {"change item 0", model.changeToEntry(m, 0, "x", 0), MenuEdit::BadItem},
        {"change item past the end", model.changeToEntry(m, 3, "x", 0), MenuEdit::BadItem},
        {"change negative item", model.changeToEntry(m, -1, "x", 0), MenuEdit::BadItem},
        {"sub-menu item past the end", model.changeToSubMenu(m, 3, "x", sub), MenuEdit::BadItem},
        {"remove item 0", model.removeItem(m, 0), MenuEdit::BadItem},
        {"remove past the end", model.removeItem(m, 3), MenuEdit::BadItem},
        {"entry on a missing menu", model.addEntry(999, "x", 0), MenuEdit::NoMenu},
        {"remove on a missing menu", model.removeItem(999, 1), MenuEdit::NoMenu},
        {"link a missing menu", model.addSubMenu(m, "x", 999), MenuEdit::BadSubMenu},
        {"change to a missing menu", model.changeToSubMenu(m, 1, "x", 999), MenuEdit::BadSubMenu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // Checked once after all the refusals, so a single edit that slipped through would show as a
    // changed or extra label.
    EXPECT_EQ(labels(model, m), (std::vector<std::string>{"a", "b"})) << "refused edits change nothing";
}

TEST(MenuModel, SubMenuLinksRejectCyclesAndSurviveTheirTarget) {
    MenuModel model;
    int a = model.create();
    int b = model.create();
    int top = model.create();
    // The links form a diamond: top leads to a directly and also through b. Reaching one menu by
    // two paths is allowed; only a path back to the starting menu is a cycle.
    ASSERT_EQ(model.addSubMenu(top, "to a", a), MenuEdit::Ok);
    ASSERT_EQ(model.addSubMenu(b, "to a", a), MenuEdit::Ok);
    ASSERT_EQ(model.addSubMenu(top, "to b", b), MenuEdit::Ok);
    EXPECT_TRUE(model.find(top)->items[1].isSubMenu());
    EXPECT_EQ(model.find(top)->items[1].submenu, b);
    // Links count in one direction only, from the menu that holds the item to the menu it opens.
    EXPECT_TRUE(model.reaches(top, a));
    EXPECT_FALSE(model.reaches(a, top));

    // The shortest possible cycle is a menu holding itself. The next one is longer: top already
    // leads to a, so a link from a to top would close a loop.
    EXPECT_EQ(model.addSubMenu(a, "self", a), MenuEdit::Cycle);
    EXPECT_EQ(model.addSubMenu(a, "back to top", top), MenuEdit::Cycle);
    EXPECT_EQ(model.itemCount(a), 0);
    // Menu a needs an item before one can be changed. As b already links to a, turning this entry
    // into a link to b must be refused just as adding one would be.
    model.addEntry(a, "entry", 5);
    EXPECT_EQ(model.changeToSubMenu(a, 1, "back to b", b), MenuEdit::Cycle);
    EXPECT_FALSE(model.find(a)->items[0].isSubMenu()) << "a refused change keeps the old item";

    // Re-pointing an item away from a menu is not a cycle through its old link.
    ASSERT_EQ(model.changeToSubMenu(b, 1, "now entry-free", a), MenuEdit::Ok);
    // Changing a link into a plain entry must also drop the link, otherwise the item would still
    // open a menu.
    ASSERT_EQ(model.changeToEntry(top, 1, "plain", 7), MenuEdit::Ok);
    EXPECT_FALSE(model.find(top)->items[0].isSubMenu());

    // A destroyed target leaves the linking item in place, leading nowhere.
    ASSERT_TRUE(model.destroy(b));
    EXPECT_EQ(model.itemCount(top), 2);
    // The item keeps the dead id, and looking that id up gives null. Code that follows a link
    // therefore has to handle a failed lookup, not just test isSubMenu.
    EXPECT_EQ(model.find(top)->items[1].submenu, b);
    EXPECT_EQ(model.find(model.find(top)->items[1].submenu), nullptr);
}

// The toolkit-wide model and menu system, driven through the API as a
// program would, with warnings and errors captured instead of printed (an
// error handler that returns lets the call go on, as a program's may).
class MenuApi : public testing::Test {
protected:
    // Static because the handlers are plain function pointers with no fixture object to write to.
    // The list outlives each test, so SetUp empties it.
    static std::vector<std::string>& warnings() {
        static std::vector<std::string> list;
        return list;
    }
    // Stands in for both the warning and the error handler, so a test sees the text but not which
    // of the two kinds it was. Text beyond 511 characters is cut off by the buffer size.
    static void captureWarning(const char* fmt, va_list ap) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        warnings().push_back(text);
    }

    // Saves the global state before overwriting it, then clears whatever menus an earlier test
    // left. The calls list is emptied last because menusShutdown can run destroy callbacks, and
    // those may append to it.
    void SetUp() override {
        qw::ToolkitState& s = qw::state();
        savedInitialised_ = s.initialised;
        savedWarning_ = s.warningFunc;
        savedError_ = s.errorFunc;
        s.initialised = true;
        s.warningFunc = captureWarning;
        s.errorFunc = captureWarning;
        warnings().clear();
        qw::menusShutdown();
        calls().clear();
    }
    // Menus go first, while the capturing handlers are still installed, so that destroy callbacks
    // run in the same setting as the test. Only then are the saved globals put back for the tests
    // that follow.
    void TearDown() override {
        qw::menusShutdown();
        qw::ToolkitState& s = qw::state();
        // Erasing an id that is not there does nothing, so tests that never called addWindow end
        // the same way.
        s.windows.erase(kWindow);
        s.currentWindow = 0;
        s.initialised = savedInitialised_;
        s.warningFunc = savedWarning_;
        s.errorFunc = savedError_;
    }

    // A registered window without a native one: enough for attach/detach.
    qw::Window& addWindow() {
        auto w = std::make_unique<qw::Window>();
        w->id = kWindow;
        // Taken before the move, which leaves w null. The window itself does not move in memory,
        // so the reference holds until TearDown erases the entry.
        qw::Window& ref = *w;
        qw::state().windows[kWindow] = std::move(w);
        qw::state().currentWindow = kWindow;
        return ref;
    }

    // Log of the destroy callbacks in the order they ran. It is static for the same reason as
    // warnings: the callbacks have no access to the fixture object.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> list;
        return list;
    }
    // The data must point to a null-terminated string. Asking for the current menu inside the
    // callback records what a program would see at that moment, for example "a current=1" when
    // menu 1 is being destroyed.
    static void recordDestroy(void* data) {
        calls().push_back(std::string(static_cast<const char*>(data)) + " current=" +
                          std::to_string(glutGetMenu()));
    }

    // Key under which addWindow registers the window and TearDown removes it, so a test can have
    // only one such window at a time.
    static constexpr int kWindow = 4242;
    bool savedInitialised_ = false;
    void (*savedWarning_)(const char*, va_list) = nullptr;
    void (*savedError_)(const char*, va_list) = nullptr;
};

// Selection callback for menus whose items are never picked in these tests.
void noop(int) {}

TEST_F(MenuApi, BuildsMenusThroughTheCurrentMenu) {
    // Creating a menu makes it current, so the two entries that follow go into sub. After the next
    // create, additions go to top instead.
    int sub = glutCreateMenu(noop);
    glutAddMenuEntry("- 250 ms", 250);
    glutAddMenuEntry("+ 1000 ms", 1000);
    int top = glutCreateMenu(noop);
    EXPECT_EQ(glutGetMenu(), top);
    // The item is added to top, the current menu; sub is only the target of the link.
    glutAddSubMenu("Sub", sub);
    EXPECT_EQ(glutGet(GLUT_MENU_NUM_ITEMS), 1);
    EXPECT_EQ(qw::currentMenuItemCount(), 1);

    // Both item counts follow the current menu, so selecting sub changes the answer from 1 to 2
    // without any edit.
    glutSetMenu(sub);
    EXPECT_EQ(qw::currentMenuItemCount(), 2);
    glutChangeToMenuEntry(1, "+  250 ms", 250);
    glutChangeToMenuEntry(2, "- 1000 ms", 1000);
    EXPECT_EQ(labels(qw::menuModel(), sub), (std::vector<std::string>{"+  250 ms", "- 1000 ms"}));
    glutRemoveMenuItem(1);
    EXPECT_EQ(labels(qw::menuModel(), sub), (std::vector<std::string>{"- 1000 ms"}));

    int data = 7;
    // The data pointer belongs to the menu that is current when it is set. After switching to top
    // the query gives null, since nothing was set there.
    glutSetMenuData(&data);
    EXPECT_EQ(glutGetMenuData(), &data);
    glutSetMenu(top);
    EXPECT_EQ(glutGetMenuData(), nullptr);
    // The message after the check is evaluated only on failure, when the list has at least one
    // element, so front is not called on an empty list.
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

TEST_F(MenuApi, AttachAndDetachBindTheCurrentMenuToAButtonOfTheCurrentWindow) {
    int a = glutCreateMenu(noop);
    qw::Window& w = addWindow();
    int b = glutCreateMenu(noop);  // windows and menus are current independently
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    // Each attach uses the menu current at that moment: b went on the right button, and a now goes
    // on the left. Swapping the order of these calls would swap the bindings.
    glutSetMenu(a);
    glutAttachMenu(GLUT_LEFT_BUTTON);
    EXPECT_EQ(w.menuForButton[GLUT_LEFT_BUTTON], a);
    EXPECT_EQ(w.menuForButton[GLUT_MIDDLE_BUTTON], 0);
    EXPECT_EQ(w.menuForButton[GLUT_RIGHT_BUTTON], b);
    // Detaching goes by the button alone. Menu a is current here, yet it is b that comes off the
    // right button, and a stays on the left.
    glutDetachMenu(GLUT_RIGHT_BUTTON);
    EXPECT_EQ(w.menuForButton[GLUT_RIGHT_BUTTON], 0);
    EXPECT_EQ(w.menuForButton[GLUT_LEFT_BUTTON], a);

    // Destroying a menu also takes it off the buttons it was attached to.
    glutDestroyMenu(a);
    EXPECT_EQ(w.menuForButton[GLUT_LEFT_BUTTON], 0);
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

TEST_F(MenuApi, MisuseIsReportedAndChangesNothing) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture locals. That is why the
        // self-link and font cases ask glutGetMenu for the id instead of using m.
        void (*call)();
        const char* expect;  // a part of the warning
    };
    // These have to run before the first glutCreateMenu. SetUp destroyed all menus, so no menu is
    // current yet.
    const Case noMenu[] = {
        {"entry without a menu", [] { glutAddMenuEntry("x", 1); }, "glutAddMenuEntry: no current menu"},
        {"remove without a menu", [] { glutRemoveMenuItem(1); }, "glutRemoveMenuItem: no current menu"},
        {"destroy callback without a menu", [] { glutMenuDestroyFunc(nullptr); }, "no current menu"},
    };
    for (const Case& c : noMenu) {
        // Emptied for each case, so the count of one below proves that this call reported exactly
        // once.
        warnings().clear();
        c.call();
        ASSERT_EQ(warnings().size(), 1u) << c.what;
        EXPECT_NE(warnings()[0].find(c.expect), std::string::npos) << c.what << ": " << warnings()[0];
    }

    int m = glutCreateMenu(noop);
    glutAddMenuEntry("only", 1);
    // The cases build on one another's failure: the refused glutSetMenu must leave m current, or
    // later cases would report a different error. The attach case also relies on no window having
    // been added yet.
    const Case withMenu[] = {
        {"change item 0", [] { glutChangeToMenuEntry(0, "x", 1); }, "has no item 0 (it has 1)"},
        {"change item 2", [] { glutChangeToMenuEntry(2, "x", 1); }, "has no item 2"},
        {"remove item 5", [] { glutRemoveMenuItem(5); }, "has no item 5"},
        {"link a missing menu", [] { glutAddSubMenu("x", 31337); }, "no menu with id 31337"},
        {"link itself", [] { glutAddSubMenu("x", glutGetMenu()); }, "cannot contain itself"},
        {"select a missing menu", [] { glutSetMenu(31337); }, "glutSetMenu: no menu with id 31337"},
        {"destroy a missing menu", [] { glutDestroyMenu(31337); }, "no menu with id 31337"},
        {"attach without a window", [] { glutAttachMenu(GLUT_LEFT_BUTTON); }, "no current window"},
        {"font that is no bitmap font", [] { glutSetMenuFont(glutGetMenu(), GLUT_STROKE_ROMAN); },
         "not a bitmap font"},
    };
    for (const Case& c : withMenu) {
        warnings().clear();
        c.call();
        ASSERT_EQ(warnings().size(), 1u) << c.what;
        EXPECT_NE(warnings()[0].find(c.expect), std::string::npos) << c.what << ": " << warnings()[0];
    }
    EXPECT_EQ(glutGetMenu(), m);
    EXPECT_EQ(labels(qw::menuModel(), m), (std::vector<std::string>{"only"}));

    // With a window and a menu both current, the button number is the only thing left to object
    // to. Button 3 is one past GLUT_RIGHT_BUTTON, which is 2.
    qw::Window& w = addWindow();
    warnings().clear();
    glutAttachMenu(3);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("button 3"), std::string::npos) << warnings()[0];
    for (int attached : w.menuForButton)
        EXPECT_EQ(attached, 0);
}

TEST_F(MenuApi, DestroyRunsTheDestroyCallbackWithThatMenuCurrent) {
    static const char* kA = "a";
    static const char* kB = "b";
    int a = glutCreateMenu(noop);
    // The callback is registered on the current menu, so each registration has to follow its own
    // glutCreateMenu directly.
    glutMenuDestroyFuncUcall(recordDestroy, const_cast<char*>(kA));
    int b = glutCreateMenu(noop);
    glutMenuDestroyFuncUcall(recordDestroy, const_cast<char*>(kB));
    glutAddSubMenu("to a", a);

    // Destroying a menu that is not current restores the current one after.
    glutDestroyMenu(a);
    // Menu b was current when this destroy began, so seeing a in the log shows that the doomed
    // menu is made current for its callback.
    ASSERT_EQ(calls(), (std::vector<std::string>{"a current=" + std::to_string(a)}));
    EXPECT_EQ(glutGetMenu(), b);
    EXPECT_EQ(qw::menuModel().find(a), nullptr);
    EXPECT_EQ(qw::menuModel().itemCount(b), 1) << "the link to a stays, leading nowhere";
    glutDestroyMenu(a);
    EXPECT_EQ(calls().size(), 1u) << "a second destroy of the same menu must not call back again";

    // Destroying the current menu leaves no current menu.
    glutDestroyMenu(b);
    EXPECT_EQ(calls().back(), "b current=" + std::to_string(b));
    EXPECT_EQ(glutGetMenu(), 0);
}

TEST_F(MenuApi, ShutdownDestroysEveryMenuOnceEvenWhenACallbackDestroysAnother) {
    // Static so that the lambda can use it without capturing. It gets its value after the callback
    // is registered but before the shutdown runs it.
    static int second = 0;
    int first = glutCreateMenu(noop);
    // The first menu's destroy callback takes the second one with it.
    glutMenuDestroyFunc([] {
        calls().push_back("first current=" + std::to_string(glutGetMenu()));
        // Runs in the middle of the shutdown, which must cope with a menu vanishing from the set
        // it is working through and must not call the second menu's callback again.
        glutDestroyMenu(second);
    });
    second = glutCreateMenu(noop);
    glutMenuDestroyFuncUcall(recordDestroy, const_cast<char*>("second"));

    qw::menusShutdown();
    // The first callback logs before it destroys the second menu, which fixes this order. A second
    // visit by the shutdown would add a third line.
    EXPECT_EQ(calls(), (std::vector<std::string>{"first current=" + std::to_string(first),
                                                 "second current=" + std::to_string(second)}));
    EXPECT_TRUE(qw::menuModel().ids().empty());
    EXPECT_TRUE(warnings().empty()) << warnings().front();
}

}  // namespace
