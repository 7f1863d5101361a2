// Pop-up menus as data: menus, their items, sub-menu links and the current
// menu. No window-system or GL code here; the menu system (menu_system.cpp)
// and a backend's pop-up read this model, the API layer edits it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callback.h"

namespace qw {

struct MenuItem {
    std::string label;
    int value = 0;    // what the menu callback receives (entries only)
    int submenu = 0;  // id of the menu this item opens; 0 for an entry
    bool isSubMenu() const { return submenu != 0; }
};

struct Menu {
    int id = 0;
    std::vector<MenuItem> items;  // item n of the interface is items[n - 1]
    Callback<int> callback;
    Callback<> destroy;
    const void* font = nullptr;   // GLUT_BITMAP_* handle; null: the toolkit default
    void* userData = nullptr;     // glutSetMenuData / glutGetMenuData
    bool destroying = false;      // its destroy callback is running
};

// Result of an edit, so the API layer can word its warning.
enum class MenuEdit {
    Ok,
    NoMenu,        // the menu to edit does not exist
    BadItem,       // item number outside 1..count
    BadSubMenu,    // the sub-menu to link does not exist
    Cycle,         // linking would make a menu contain itself
};

class MenuModel {
public:
    // A new menu becomes the current menu. Ids start at 1 and are never
    // reused, so a stale id held by a program or a link cannot name a
    // different menu later.
    int create();
    Menu* find(int id);
    const Menu* find(int id) const;

    // Forgets the menu. Items of other menus that opened it stay in place
    // (item numbers must not shift under the program) but lead nowhere.
    // Returns false when there is no such menu.
    bool destroy(int id);

    int current() const { return current_; }
    // Returns false (and changes nothing) for an id that names no menu.
    bool setCurrent(int id);
    void clearCurrent() { current_ = 0; }

    MenuEdit addEntry(int menu, const std::string& label, int value);
    MenuEdit addSubMenu(int menu, const std::string& label, int submenu);
    MenuEdit changeToEntry(int menu, int item, const std::string& label, int value);
    MenuEdit changeToSubMenu(int menu, int item, const std::string& label, int submenu);
    // Later items move up one number.
    MenuEdit removeItem(int menu, int item);

    // True when `menu` can reach `target` through sub-menu links (a menu
    // reaches itself).
    bool reaches(int menu, int target) const;

    int itemCount(int menu) const;
    std::vector<int> ids() const;  // ascending
    void clear();

private:
    MenuEdit checkLink(int menu, int submenu) const;

    std::map<int, std::unique_ptr<Menu>> menus_;
    int nextId_ = 1;
    int current_ = 0;
};

// The toolkit's one model.
MenuModel& menuModel();

// What the core asks of a window system's pop-up. The core owns the choice
// semantics; the pop-up only shows the model and reports what the user did
// as MenuChosen / MenuClosed events. MenuClosed carries the pointer position
// in the window and, in `buttons`, the opening button's bit while it is
// still held.
struct NativeWindow;
class MenuPopup {
public:
    virtual ~MenuPopup() = default;
    // Shows menu `menuId` for toolkit window `windowId` with the pointer at
    // (x, y) in that window, `button` (0 left .. 2 right) having opened it.
    virtual bool open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) = 0;
    // Takes the pop-up down without reporting anything.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True while menuId is one of the menus on screen.
    virtual bool showing(int menuId) const = 0;
    // True while the press that opened the menu has not been released.
    virtual bool openingButtonHeld() const = 0;
    // The model changed; redraw (and re-lay out) what is shown.
    virtual void modelChanged() = 0;
};

// Made by the window-system backend in use; null when it has no pop-ups.
std::unique_ptr<MenuPopup> createMenuPopup();

}  // namespace qw
