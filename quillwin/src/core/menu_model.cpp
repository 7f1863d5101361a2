/*
 * Keeps the menus in a map by id and makes every edit to their items, reporting a refused edit as
 * a MenuEdit value and leaving the menu as it was. Menus link to each other by id rather than by
 * pointer, so a link may outlive its target, and lookups must allow for that. New links pass
 * through checkLink, which keeps the graph free of cycles. Running callbacks and updating the
 * pop-up are left to the callers.
 */
#include "menu_model.h"

#include <set>

#include "menu.h"

namespace qw {

int MenuModel::create() {
    auto menu = std::make_unique<Menu>();
    menu->id = nextId_++;
    // Read now, because menu is empty once it has been moved into the map.
    int id = menu->id;
    menus_[id] = std::move(menu);
    current_ = id;
    return id;
}

Menu* MenuModel::find(int id) {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second.get();
}

const Menu* MenuModel::find(int id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second.get();
}

bool MenuModel::destroy(int id) {
    // The menu's destroy callback isn't run here; destroyMenu runs it before calling this.
    if (menus_.erase(id) == 0)
        return false;
    if (current_ == id)
        current_ = 0;
    return true;
}

bool MenuModel::setCurrent(int id) {
    // Id 0 is refused as well, so going back to no current menu takes clearCurrent.
    if (!find(id))
        return false;
    current_ = id;
    return true;
}

bool MenuModel::reaches(int menu, int target) const {
    std::set<int> seen;
    std::vector<int> work{menu};
    while (!work.empty()) {
        int id = work.back();
        work.pop_back();
        if (id == target)
            return true;
        // A menu linked from several places is expanded once.
        if (!seen.insert(id).second)
            continue;
        // A link to a destroyed menu finds nothing and ends that path.
        if (const Menu* m = find(id))
            for (const MenuItem& item : m->items)
                if (item.isSubMenu())
                    work.push_back(item.submenu);
    }
    return false;
}

MenuEdit MenuModel::checkLink(int menu, int submenu) const {
    if (!find(submenu))
        return MenuEdit::BadSubMenu;
    // A menu inside itself would open an endless cascade.
    if (reaches(submenu, menu))
        return MenuEdit::Cycle;
    return MenuEdit::Ok;
}

MenuEdit MenuModel::addEntry(int menu, const std::string& label, int value) {
    Menu* m = find(menu);
    if (!m)
        return MenuEdit::NoMenu;
    m->items.push_back(MenuItem{label, value, 0});
    return MenuEdit::Ok;
}

MenuEdit MenuModel::addSubMenu(int menu, const std::string& label, int submenu) {
    Menu* m = find(menu);
    if (!m)
        return MenuEdit::NoMenu;
    if (MenuEdit r = checkLink(menu, submenu); r != MenuEdit::Ok)
        return r;
    m->items.push_back(MenuItem{label, 0, submenu});
    return MenuEdit::Ok;
}

MenuEdit MenuModel::changeToEntry(int menu, int item, const std::string& label, int value) {
    Menu* m = find(menu);
    if (!m)
        return MenuEdit::NoMenu;
    // Items are numbered from 1, so 0 must be refused before item - 1 becomes an index.
    if (item < 1 || item > int(m->items.size()))
        return MenuEdit::BadItem;
    m->items[item - 1] = MenuItem{label, value, 0};
    return MenuEdit::Ok;
}

MenuEdit MenuModel::changeToSubMenu(int menu, int item, const std::string& label, int submenu) {
    Menu* m = find(menu);
    if (!m)
        return MenuEdit::NoMenu;
    if (item < 1 || item > int(m->items.size()))
        return MenuEdit::BadItem;
    // The link being replaced does not count towards a cycle.
    MenuItem old = m->items[item - 1];
    m->items[item - 1].submenu = 0;
    if (MenuEdit r = checkLink(menu, submenu); r != MenuEdit::Ok) {
        // Puts the whole item back, so a refused change leaves its old link working.
        m->items[item - 1] = old;
        return r;
    }
    m->items[item - 1] = MenuItem{label, 0, submenu};
    return MenuEdit::Ok;
}

MenuEdit MenuModel::removeItem(int menu, int item) {
    Menu* m = find(menu);
    if (!m)
        return MenuEdit::NoMenu;
    if (item < 1 || item > int(m->items.size()))
        return MenuEdit::BadItem;
    m->items.erase(m->items.begin() + (item - 1));
    return MenuEdit::Ok;
}

int MenuModel::itemCount(int menu) const {
    const Menu* m = find(menu);
    return m ? int(m->items.size()) : 0;
}

// A copy, so menusShutdown can destroy menus while going through the list.
std::vector<int> MenuModel::ids() const {
    std::vector<int> out;
    for (const auto& [id, m] : menus_)
        out.push_back(id);
    return out;
}

// nextId_ goes on counting, so ids from before stay unused.
void MenuModel::clear() {
    menus_.clear();
    current_ = 0;
}

MenuModel& menuModel() {
    static MenuModel model;
    return model;
}

int currentMenuItemCount() {
    MenuModel& model = menuModel();
    return model.itemCount(model.current());
}

}  // namespace qw
