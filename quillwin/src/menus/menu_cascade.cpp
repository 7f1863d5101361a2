/*
 * Runs an open pop-up menu as a stack of levels, the root first and each open sub-menu right after
 * its parent. open() places the root, takes the grab and feeds in the current pointer position;
 * from then on pointerMoved() moves the highlight and opens or closes deeper levels, and the
 * button handlers call it before they act on an entry. A choice or a cancel goes through finish(),
 * which appends its events to the caller's list and then tears the levels down. An empty levels_
 * means closed, and the input handlers then return at once.
 */
#include "menu_cascade.h"

#include <algorithm>
#include <cstdlib>

#include "core/report.h"
#include "menu_paint.h"

namespace qw::menus {

namespace {
// Compared on each axis separately: an offset of 4 is still a click, 5 is a drag. Once moved_ is
// set it stays so until the next open().
constexpr int kSlop = 4;  // pointer travel that still counts as a click
}

// Measured afresh from the menu model on each call, so it can differ from the size stored in a
// Level until modelChanged() has run. A menu that is gone gives a layout with no rows.
MenuLayout MenuCascade::layoutOf(int menu) const {
    return layoutMenu(menuModel().find(menu), host_.screenWidth(), host_.screenHeight());
}

bool MenuCascade::addLevel(int menu, int x, int y) {
    MenuLayout l = layoutOf(menu);
    int sw = host_.screenWidth(), sh = host_.screenHeight();
    // Keep the whole menu on screen.
    x = std::clamp(x, 0, std::max(0, sw - l.width));
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // On a screen 600 high, a menu 200 high asked for at 500 moves up to 400.
    y = std::clamp(y, 0, std::max(0, sh - l.height));
    Level level;
    level.menu = menu;
    level.x = x;
    level.y = y;
    level.width = l.width;
    level.height = l.height;
    level.surface = host_.createSurface(x, y, l.width, l.height);
    if (!level.surface)
        return false;
    int count = menuModel().itemCount(menu);
    // The insert runs only for a menu that was cut short, and succeeds once per menu, so reopening
    // it does not repeat the warning.
    if (l.rows < count && warnedTall_.insert(menu).second)
        qw::warning("menu %d has %d entries; only the first %d fit on the screen", menu, count, l.rows);
    level.surface->setLabels(publishedLabels(l));
    level.surface->show();
    levels_.push_back(std::move(level));
    return true;
}

void MenuCascade::placeSubMenu(size_t parent, int item, int& x, int& y, const MenuLayout& l) const {
    const Level& p = levels_[parent];
    int itemHeight = layoutOf(p.menu).itemHeight;
    // Beside the entry, its first item level with the entry; on the left
    // when there is no room on the right.
    x = p.x + p.width - kBorder;
    if (x + l.width > host_.screenWidth())
        x = std::max(0, p.x - l.width + kBorder);
    // Both menus have the same frame above their first item, so kBorder cancels out. The result
    // may run off the bottom; addLevel() clamps it.
    y = p.y + item * itemHeight;
}

// A menu still open is dropped first, without any events. On each false return no level is left
// open.
bool MenuCascade::open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) {
    teardown();
    if (!menuModel().find(menuId) || !host_.windowOrigin(window, originX_, originY_))
        return false;
    int sx = originX_ + x, sy = originY_ + y;
    windowId_ = windowId;
    rootMenu_ = menuId;
    // Turns a button counted from 0 into an X number counted from 1, so 2 becomes 3. A button of
    // -1 becomes 0, which never counts as held.
    openingButton_ = unsigned(button) + 1;
    pressX_ = sx;
    pressY_ = sy;
    moved_ = false;

    // The menu's top-left corner (its frame) sits under the pointer, so a
    // release on the spot lands on no entry.
    if (!addLevel(menuId, sx, sy))
        return false;
    if (!host_.grab(*levels_[0].surface)) {
        teardown();
        return false;
    }
    // The press may have been released before the grab took over (a fast
    // click): then the menu stays open for a second click.
    int px = sx, py = sy;
    unsigned buttons = 0;
    host_.queryPointer(px, py, buttons);
    // Bit 0 of the mask is button 1, so button 3 is tested with 1 << 2, which is 4. The range
    // check comes first to keep the shift valid.
    openingHeld_ = openingButton_ >= 1 && openingButton_ <= 5 && (buttons & (1u << (openingButton_ - 1)));
    // The pointer may have travelled since the press, so the position read now can already
    // highlight an entry or count as a drag.
    pointerMoved(px, py);
    host_.flush();
    return true;
}

bool MenuCascade::showing(int menuId) const {
    for (const Level& l : levels_)
        if (l.menu == menuId)
            return true;
    return false;
}

// Keeps the first `level` levels and pops the others deepest first. The last one kept must then
// forget its openItem, which would otherwise name a sub-menu that is no longer there.
void MenuCascade::closeLevelsFrom(size_t level) {
    while (levels_.size() > level)
        levels_.pop_back();
    if (level > 0 && level <= levels_.size()) {
        Level& parent = levels_[level - 1];
        if (parent.openItem >= 0) {
            parent.openItem = -1;
            parent.surface->invalidate();
        }
    }
}

// Lets go of the grab while the surfaces still exist, then destroys them deepest first. It also
// runs after a failed grab in open() and from the destructor, so the host must outlive a cascade
// that is still open.
void MenuCascade::teardown() {
    if (levels_.empty())
        return;
    host_.ungrab();
    while (!levels_.empty())
        levels_.pop_back();
    host_.flush();
    windowId_ = 0;
    rootMenu_ = 0;
}

void MenuCascade::modelChanged() {
    // Level by level from the top: a level whose menu is gone, or whose
    // parent item no longer opens it, goes with everything below it.
    for (size_t i = 0; i < levels_.size(); ++i) {
        Level& level = levels_[i];
        bool linked = menuModel().find(level.menu) != nullptr;
        if (linked && i > 0) {
            const Level& parent = levels_[i - 1];
            const MenuItem* item = itemAt(parent, parent.openItem);
            // openItem is only an index, and the items may have shifted under it. The level stays
            // only if the entry now at that index still opens this menu.
            linked = item && item->submenu == level.menu;
        }
        if (!linked) {
            closeLevelsFrom(i);
            break;
        }
        MenuLayout l = layoutOf(level.menu);
        if (level.highlight >= l.rows)
            level.highlight = -1;
        if (l.width != level.width || l.height != level.height) {
            level.width = l.width;
            level.height = l.height;
            int sw = host_.screenWidth(), sh = host_.screenHeight();
            level.x = std::clamp(level.x, 0, std::max(0, sw - l.width));
            level.y = std::clamp(level.y, 0, std::max(0, sh - l.height));
            level.surface->place(level.x, level.y, l.width, l.height);
        }
        level.surface->setLabels(publishedLabels(l));
        level.surface->invalidate();
    }
    if (!levels_.empty())
        host_.flush();
}

// Checks against all the items in the model, not just the rows that fit. The pointer leads into
// the model's own list, so it must not be kept across a model change.
const MenuItem* MenuCascade::itemAt(const Level& level, int item) const {
    const Menu* m = menuModel().find(level.menu);
    if (!m || item < 0 || item >= int(m->items.size()))
        return nullptr;
    return &m->items[size_t(item)];
}

bool MenuCascade::opensSubMenu(const MenuItem* item) const {
    return item && item->isSubMenu() && menuModel().find(item->submenu);
}

int MenuCascade::levelOf(const PopupSurface* surface) const {
    for (size_t i = 0; i < levels_.size(); ++i)
        if (surface && levels_[i].surface.get() == surface)
            return int(i);
    return -1;
}

void MenuCascade::hit(int x, int y, int& level, int& item) const {
    level = -1;
    item = -1;
    // The deepest level is on top where levels overlap.
    for (int i = int(levels_.size()) - 1; i >= 0; --i) {
        const Level& l = levels_[size_t(i)];
        if (x < l.x || y < l.y || x >= l.x + l.width || y >= l.y + l.height)
            continue;
        level = i;
        int localY = y - l.y - kBorder;
        int localX = x - l.x - kBorder;
        int itemHeight = layoutOf(l.menu).itemHeight;
        // The test for a negative localY matters: integer division rounds towards zero, so a point
        // on the top frame would otherwise count as item 0. Below that, localY 45 with rows 20
        // high gives item 2.
        if (localX >= 0 && localX < l.width - 2 * kBorder && localY >= 0) {
            int index = localY / itemHeight;
            if (itemAt(l, index))
                item = index;
        }
        return;
    }
}

void MenuCascade::pointerMoved(int x, int y) {
    if (levels_.empty())
        return;
    if (std::abs(x - pressX_) > kSlop || std::abs(y - pressY_) > kSlop)
        moved_ = true;
    int level = -1, item = -1;
    hit(x, y, level, item);
    if (level < 0) {
        // Off the menus: the cascade stays, only the deepest highlight goes.
        Level& last = levels_.back();
        // Highlights on the upper levels are left alone, since they mark the path to the open
        // sub-menus.
        if (last.highlight != -1 && last.openItem == -1) {
            last.highlight = -1;
            last.surface->invalidate();
        }
        return;
    }
    Level& l = levels_[size_t(level)];
    if (l.highlight != item) {
        l.highlight = item;
        l.surface->invalidate();
    }
    const MenuItem* entry = itemAt(l, item);
    if (opensSubMenu(entry)) {
        // This entry's sub-menu is already open as the next level, so it stays and only what lies
        // beyond it closes: for an entry on level 0, levels 2 and deeper go.
        if (l.openItem == item && size_t(level) + 1 < levels_.size())
            closeLevelsFrom(size_t(level) + 2);
        else {
            closeLevelsFrom(size_t(level) + 1);
            MenuLayout sub = layoutOf(entry->submenu);
            int sx = 0, sy = 0;
            placeSubMenu(size_t(level), item, sx, sy, sub);
            if (addLevel(entry->submenu, sx, sy)) {
                // addLevel() may have moved the levels in memory, so the reference l can be stale
                // here and the level is looked up by index again.
                levels_[size_t(level)].openItem = item;
                levels_[size_t(level)].surface->invalidate();
            }
        }
    } else if (item >= 0) {
        // On a plain entry deeper levels go; on the frame they stay, so the
        // pointer can cross it on the way into an open sub-menu.
        closeLevelsFrom(size_t(level) + 1);
    }
}

// MenuClosed is queued before MenuChosen, both with the position relative to the program's window.
// teardown() has to come last: chosenLevel points into levels_, and the window and menu ids are
// reset there.
void MenuCascade::finish(std::vector<Event>& out, int x, int y, const Level* chosenLevel, int chosenItem) {
    Event closed;
    closed.type = EventType::MenuClosed;
    closed.window = windowId_;
    closed.menu = rootMenu_;
    closed.x = x - originX_;
    closed.y = y - originY_;
    closed.buttons = openingHeld_ ? 1 << (openingButton_ - 1) : 0;
    out.push_back(closed);
    if (chosenLevel) {
        const MenuItem* item = itemAt(*chosenLevel, chosenItem);
        if (item && !item->isSubMenu()) {
            Event chosen;
            chosen.type = EventType::MenuChosen;
            chosen.window = windowId_;
            chosen.menu = chosenLevel->menu;
            chosen.value = item->value;
            chosen.x = closed.x;
            chosen.y = closed.y;
            out.push_back(chosen);
        }
    }
    teardown();
}

void MenuCascade::buttonPressed(unsigned button, int x, int y, std::vector<Event>& out) {
    if (levels_.empty() || button > 3)
        return;  // wheel steps neither choose nor close
    int level = -1, item = -1;
    hit(x, y, level, item);
    if (level < 0) {
        finish(out, x, y, nullptr, -1);
        return;
    }
    // A press on a menu only moves the highlight and opens sub-menus; the choice is made on
    // release.
    pointerMoved(x, y);
}

void MenuCascade::buttonReleased(unsigned button, int x, int y, std::vector<Event>& out) {
    if (levels_.empty() || button > 3)
        return;
    // Worked out before the steps below, which clear openingHeld_ and may set moved_.
    bool openingClick = openingHeld_ && button == openingButton_ && !moved_;
    if (button == openingButton_)
        openingHeld_ = false;
    pointerMoved(x, y);
    if (openingClick)
        return;  // click-then-click: the menu waits for the second click
    int level = -1, item = -1;
    hit(x, y, level, item);
    if (level < 0) {
        finish(out, x, y, nullptr, -1);
        return;
    }
    // A release on the frame or on an entry with a sub-menu leaves the cascade open.
    const MenuItem* entry = itemAt(levels_[size_t(level)], item);
    if (entry && !entry->isSubMenu())
        finish(out, x, y, &levels_[size_t(level)], item);
}

void MenuCascade::keyPressed(MenuKey key, int x, int y, std::vector<Event>& out) {
    if (levels_.empty())
        return;
    if (key == MenuKey::Escape) {
        finish(out, x, y, nullptr, -1);
    } else if (key == MenuKey::Enter) {
        // Only the deepest level is asked, so Enter does nothing while its highlight is empty or
        // on a sub-menu entry.
        Level& last = levels_.back();
        const MenuItem* entry = itemAt(last, last.highlight);
        if (entry && !entry->isSubMenu())
            finish(out, x, y, &last, last.highlight);
    }
}

void MenuCascade::surfaceLost(std::vector<Event>& out) {
    if (levels_.empty())
        return;
    int x = pressX_, y = pressY_;
    unsigned buttons = 0;
    host_.queryPointer(x, y, buttons);
    finish(out, x, y, nullptr, -1);
}

// Only the record changes, so hit() and placeSubMenu() work from the real position; the surface
// itself is not moved again.
void MenuCascade::levelPlaced(const PopupSurface& surface, int x, int y) {
    int i = levelOf(&surface);
    if (i < 0)
        return;
    levels_[size_t(i)].x = x;
    levels_[size_t(i)].y = y;
}

void MenuCascade::paint(PopupSurface& surface) {
    int i = levelOf(&surface);
    if (i < 0)
        return;
    Level& level = levels_[size_t(i)];
    const Menu* m = menuModel().find(level.menu);
    if (!m)
        return;
    // Draws at the size stored for the level, which is the size its surface was last given.
    surface.present(paintMenu(*m, layoutOf(level.menu), level.width, level.height, level.highlight, level.openItem));
}

}  // namespace qw::menus
