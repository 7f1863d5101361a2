// The pop-up menu itself, with no window system in it: a cascade of levels
// (the opened menu and each sub-menu opened from it), the pointer rules that
// highlight, open sub-menus and choose, and the MenuChosen / MenuClosed
// events that tell the core what the user did. A backend supplies the
// surfaces and feeds input in (popup_surface.h).
//
// Choosing: press, drag and release on an entry; or click to open and click
// an entry; Return chooses the highlighted entry, Escape or a press or
// release off the menus closes without a choice. Wheel buttons do nothing.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "core/event.h"
#include "core/menu_model.h"
#include "menu_layout.h"
#include "popup_surface.h"

namespace qw::menus {

enum class MenuKey { Escape, Enter, Other };

// What a key means to an open menu, from its X keysym (xkbcommon's keysyms
// are the same numbers).
inline MenuKey menuKeyOf(unsigned long keysym) {
    constexpr unsigned long escape = 0xff1b, ret = 0xff0d, keypadEnter = 0xff8d;
    if (keysym == escape) return MenuKey::Escape;
    if (keysym == ret || keysym == keypadEnter) return MenuKey::Enter;
    return MenuKey::Other;
}

class MenuCascade final : public MenuPopup {
public:
    explicit MenuCascade(PopupHost& host) : host_(host) {}
    ~MenuCascade() override { teardown(); }

    // --- MenuPopup ---
    bool open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) override;
    void close() override { teardown(); }
    bool isOpen() const override { return !levels_.empty(); }
    bool showing(int menuId) const override;
    bool openingButtonHeld() const override { return !levels_.empty() && openingHeld_; }
    void modelChanged() override;

    // --- input, in screen coordinates; X button numbers (1 left .. 3 right) ---
    void pointerMoved(int x, int y);
    void buttonPressed(unsigned button, int x, int y, std::vector<Event>& out);
    void buttonReleased(unsigned button, int x, int y, std::vector<Event>& out);
    void keyPressed(MenuKey key, int x, int y, std::vector<Event>& out);
    // Something outside the program took one of the surfaces away (the
    // backend has already let go of it): the menu closes as if cancelled.
    void surfaceLost(std::vector<Event>& out);

    // The window system put a level elsewhere than asked (a compositor that
    // keeps pop-ups on its outputs): hits and sub-menus follow where it shows.
    void levelPlaced(const PopupSurface& surface, int x, int y);
    // True when the surface shows one of the levels.
    bool owns(const PopupSurface* surface) const { return levelOf(surface) >= 0; }
    // Paints the level the surface shows and presents it.
    void paint(PopupSurface& surface);

private:
    struct Level {
        int menu = 0;
        std::unique_ptr<PopupSurface> surface;
        int x = 0, y = 0, width = 0, height = 0;  // screen coordinates
        int highlight = -1;  // item index under the pointer, -1 none
        int openItem = -1;   // item whose sub-menu is the next level, -1 none
    };

    MenuLayout layoutOf(int menu) const;
    bool addLevel(int menu, int x, int y);
    void placeSubMenu(size_t parent, int item, int& x, int& y, const MenuLayout& l) const;
    void closeLevelsFrom(size_t level);
    void teardown();
    int levelOf(const PopupSurface* surface) const;
    // Level and item under a screen position; level -1 outside every level,
    // item -1 on a level's border or with no item there.
    void hit(int x, int y, int& level, int& item) const;
    const MenuItem* itemAt(const Level& level, int item) const;
    bool opensSubMenu(const MenuItem* item) const;
    void finish(std::vector<Event>& out, int x, int y, const Level* chosenLevel, int chosenItem);

    PopupHost& host_;
    std::vector<Level> levels_;
    int windowId_ = 0;
    int rootMenu_ = 0;
    int originX_ = 0, originY_ = 0;  // the program window's origin on the screen
    unsigned openingButton_ = 0;     // X button number that opened the menu
    bool openingHeld_ = false;       // that press has not been released yet
    int pressX_ = 0, pressY_ = 0;    // where it was pressed (screen)
    bool moved_ = false;             // the pointer has left the press spot
    std::set<int> warnedTall_;       // menus already warned about as too tall
};

}  // namespace qw::menus
