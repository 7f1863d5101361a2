// The X11 pop-up menu: a cascade of override-redirect windows drawn with GL,
// driven from the backend's first look at every X event, so the main loop
// (and the program's timers) keep running while a menu is open.
//
// Include the core headers before this one (see x11_backend.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "x11_backend.h"

namespace qw::x11 {

// Name and label property of every pop-up window, so that window-manager
// tools, accessibility bridges and tests can tell what a pop-up shows.
inline constexpr const char* kPopupTitle = "Quillwin menu";
// The shown labels as drawn, '\n' between (a newline within a label shows as a blank).
inline constexpr const char* kPopupLabelsProperty = "_QUILLWIN_MENU_LABELS";

class X11MenuPopup final : public MenuPopup {
public:
    explicit X11MenuPopup(X11Backend& backend);
    ~X11MenuPopup() override;

    bool open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) override;
    void close() override;
    bool isOpen() const override { return !levels_.empty(); }
    bool showing(int menuId) const override;
    bool openingButtonHeld() const override { return !levels_.empty() && openingHeld_; }
    void modelChanged() override;

    // The backend's foreign-event hook; true when the event was the menu's.
    bool handleEvent(XEvent& ev, std::vector<Event>& out);

private:
    struct Level {
        int menu = 0;
        PopupSurface surface;
        int x = 0, y = 0, width = 0, height = 0;  // root coordinates
        int highlight = -1;   // item index under the pointer, -1 none
        int openItem = -1;    // item whose sub-menu is the next level, -1 none
    };
    // A pop-up is never larger than the screen: the items that fit in its
    // height are shown (the first `rows`), each label cut to fit its width.
    struct Layout {
        int width = 0, height = 0, itemHeight = 0;
        int rows = 0;
        std::vector<std::string> texts;  // the shown labels as drawn
    };

    Layout layoutOf(int menu) const;
    bool addLevel(int menu, int x, int y);
    void placeSubMenu(size_t parent, int item, int& x, int& y, const Layout& l) const;
    void closeLevelsFrom(size_t level);
    void destroyLevel(Level& level);
    void publishLabels(const Level& level);
    void requestRedraw(const Level& level);
    void draw(Level& level);

    int levelOfWindow(::Window w) const;
    // Level and item under a root position; level -1 outside every level,
    // item -1 on a level's border or with no item there.
    void hit(int rootX, int rootY, int& level, int& item) const;
    const MenuItem* itemAt(const Level& level, int item) const;
    bool opensSubMenu(const MenuItem* item) const;

    void pointerMoved(int rootX, int rootY);
    void finish(std::vector<Event>& out, int rootX, int rootY, const Level* chosenLevel, int chosenItem);
    void teardown();
    // Keys pressed while the menu was open stay the menu's until released,
    // even when the menu closed in between.
    bool takesKeyEvent(const XKeyEvent& key, bool press);

    X11Backend& backend_;
    std::vector<Level> levels_;
    int windowId_ = 0;
    int rootMenu_ = 0;
    int originX_ = 0, originY_ = 0;  // the program window's origin on the root
    unsigned openingButton_ = 0;     // X button number that opened the menu
    bool openingHeld_ = false;       // that press has not been released yet
    int pressX_ = 0, pressY_ = 0;    // where it was pressed (root)
    bool moved_ = false;             // the pointer has left the press spot
    std::set<int> warnedTall_;       // menus already warned about as too tall
    unsigned char takenKeys_[32] = {};  // keycodes whose press the menu took
};

}  // namespace qw::x11
