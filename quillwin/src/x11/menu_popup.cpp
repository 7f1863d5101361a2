#include "core/backend_choice.h"
#include "core/event.h"
#include "core/menu_model.h"
#include "core/report.h"
#include "core/state.h"
#include "fonts/bitmap_font.h"
#include "menu_popup.h"

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace qw {

std::unique_ptr<MenuPopup> createMenuPopup() {
    x11::X11Backend* b = x11::instance();
    if (!b && haveBackend() && backendKind() == BackendKind::Headless) {
        // Asked once, at the first menu opened.
        warning("pop-up menus cannot be shown by the headless backend");
        return nullptr;
    }
    if (!b || !b->display())
        return nullptr;
    return std::make_unique<x11::X11MenuPopup>(*b);
}

namespace x11 {

namespace {

constexpr int kBorder = 1;
constexpr int kPadX = 10;
constexpr int kPadY = 3;
constexpr int kArrowWidth = 7;     // the sub-menu mark
constexpr int kArrowGap = 12;      // between the widest label and the mark
constexpr int kMinWidth = 48;
constexpr int kSlop = 4;           // pointer travel that still counts as a click

struct Colour {
    float r, g, b;
};
constexpr Colour kFrame{0.35f, 0.35f, 0.38f};
constexpr Colour kBackground{0.93f, 0.93f, 0.93f};
constexpr Colour kText{0.05f, 0.05f, 0.05f};
constexpr Colour kHighlight{0.16f, 0.34f, 0.66f};
constexpr Colour kHighlightText{1.0f, 1.0f, 1.0f};
constexpr Colour kDeadText{0.6f, 0.6f, 0.6f};

const BitmapFont& fontOf(const Menu* m) {
    if (m && m->font)
        if (const BitmapFont* f = bitmapFontFromHandle(m->font))
            return *f;
    return fontHelvetica18;
}

int textWidth(const BitmapFont& font, const std::string& text) {
    int w = 0;
    for (unsigned char c : text)
        if (const BitmapGlyph* g = bitmapGlyph(font, c))
            w += g->advance;
    return w;
}

// The label, or as much of it as fits in `room` pixels followed by "...".
std::string fittedLabel(const BitmapFont& font, const std::string& label, int room) {
    if (textWidth(font, label) <= room)
        return label;
    static const std::string kEllipsis = "...";
    int left = room - textWidth(font, kEllipsis);
    size_t kept = 0;
    for (unsigned char c : label) {
        const BitmapGlyph* g = bitmapGlyph(font, c);
        int advance = g ? g->advance : 0;
        if (advance > left)
            break;
        left -= advance;
        ++kept;
    }
    return label.substr(0, kept) + kEllipsis;
}

void fillRect(int x, int y, int w, int h, Colour c) {
    glColor3f(c.r, c.g, c.b);
    glRecti(x, y, x + w, y + h);
}

}  // namespace

X11MenuPopup::X11MenuPopup(X11Backend& backend) : backend_(backend) {
    backend_.setForeignEventHandler(
        [this](XEvent& ev, std::vector<Event>& out) { return handleEvent(ev, out); });
}

X11MenuPopup::~X11MenuPopup() {
    teardown();
    if (backend_.display())
        backend_.setForeignEventHandler({});
}

X11MenuPopup::Layout X11MenuPopup::layoutOf(int menu) const {
    const Menu* m = menuModel().find(menu);
    const BitmapFont& font = fontOf(m);
    Layout l;
    l.itemHeight = font.lineHeight + 2 * kPadY;
    int sw = backend_.screenWidth(), sh = backend_.screenHeight();
    size_t count = m ? m->items.size() : 0;
    l.rows = int(std::min<size_t>(count, size_t(std::max(1, (sh - 2 * kBorder) / l.itemHeight))));
    bool anySub = false;
    for (int i = 0; i < l.rows; ++i)
        anySub = anySub || m->items[size_t(i)].isSubMenu();
    int mark = anySub ? kArrowGap + kArrowWidth : 0;
    int room = sw - 2 * kBorder - 2 * kPadX - mark;
    int widest = 0;
    for (int i = 0; i < l.rows; ++i) {
        l.texts.push_back(fittedLabel(font, m->items[size_t(i)].label, room));
        widest = std::max(widest, textWidth(font, l.texts.back()));
    }
    l.width = std::max(2 * kBorder + 2 * kPadX + widest + mark, kMinWidth);
    // An empty menu still shows as a small box, so the press visibly did something.
    l.height = 2 * kBorder + std::max(l.rows, 1) * l.itemHeight;
    return l;
}

bool X11MenuPopup::addLevel(int menu, int x, int y) {
    Layout l = layoutOf(menu);
    int sw = backend_.screenWidth(), sh = backend_.screenHeight();
    // Keep the whole menu on screen.
    x = std::clamp(x, 0, std::max(0, sw - l.width));
    y = std::clamp(y, 0, std::max(0, sh - l.height));
    Level level;
    level.menu = menu;
    level.x = x;
    level.y = y;
    level.width = l.width;
    level.height = l.height;
    level.surface = backend_.createPopupSurface(x, y, l.width, l.height);
    if (!level.surface.window)
        return false;
    int count = menuModel().itemCount(menu);
    if (l.rows < count && warnedTall_.insert(menu).second)
        qw::warning("menu %d has %d entries; only the first %d fit on the screen", menu, count, l.rows);
    Display* dpy = backend_.display();
    XStoreName(dpy, level.surface.window, kPopupTitle);
    Atom type = backend_.atom("_NET_WM_WINDOW_TYPE");
    Atom popupMenu = backend_.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    XChangeProperty(dpy, level.surface.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&popupMenu), 1);
    publishLabels(level);
    XMapRaised(dpy, level.surface.window);
    levels_.push_back(level);
    return true;
}

void X11MenuPopup::publishLabels(const Level& level) {
    std::string text;
    Layout l = layoutOf(level.menu);
    for (size_t i = 0; i < l.texts.size(); ++i) {
        if (i)
            text += '\n';
        // One line per item, whatever bytes the label holds.
        for (char c : l.texts[i])
            text += c == '\n' ? ' ' : c;
    }
    Display* dpy = backend_.display();
    XChangeProperty(dpy, level.surface.window, backend_.atom(kPopupLabelsProperty), backend_.atom("UTF8_STRING"),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

void X11MenuPopup::placeSubMenu(size_t parent, int item, int& x, int& y, const Layout& l) const {
    const Level& p = levels_[parent];
    int itemHeight = layoutOf(p.menu).itemHeight;
    int sw = backend_.screenWidth();
    // Beside the entry, its first item level with the entry; on the left
    // when there is no room on the right.
    x = p.x + p.width - kBorder;
    if (x + l.width > sw)
        x = std::max(0, p.x - l.width + kBorder);
    y = p.y + item * itemHeight;
}

bool X11MenuPopup::open(NativeWindow* window, int windowId, int menuId, int x, int y, int button) {
    teardown();
    Display* dpy = backend_.display();
    ::Window xwin = backend_.xwindow(window);
    if (!dpy || !xwin || !menuModel().find(menuId))
        return false;
    ::Window child = 0;
    XTranslateCoordinates(dpy, xwin, backend_.rootWindow(), 0, 0, &originX_, &originY_, &child);
    int rootX = originX_ + x, rootY = originY_ + y;
    windowId_ = windowId;
    rootMenu_ = menuId;
    openingButton_ = unsigned(button) + 1;
    pressX_ = rootX;
    pressY_ = rootY;
    moved_ = false;

    // The menu's top-left corner (its frame) sits under the pointer, so a
    // release on the spot lands on no entry.
    if (!addLevel(menuId, rootX, rootY))
        return false;
    ::Window grabWindow = levels_[0].surface.window;
    constexpr unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    backend_.releaseXInputPressGrab();
    if (XGrabPointer(dpy, grabWindow, False, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) !=
        GrabSuccess) {
        teardown();
        return false;
    }
    // Without the keyboard Escape cannot close the menu, but the pointer
    // still can; a failed keyboard grab is no reason to refuse the menu.
    XGrabKeyboard(dpy, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    backend_.setMenuHoldsKeyboard(true);

    // The press may have been released before the grab took over (a fast
    // click): then the menu stays open for a second click.
    ::Window r = 0, c = 0;
    int px = rootX, py = rootY, wx = 0, wy = 0;
    unsigned buttons = 0;
    XQueryPointer(dpy, backend_.rootWindow(), &r, &c, &px, &py, &wx, &wy, &buttons);
    openingHeld_ = openingButton_ >= 1 && openingButton_ <= 5 && (buttons & (Button1Mask << (openingButton_ - 1)));
    pointerMoved(px, py);
    XFlush(dpy);
    return true;
}

void X11MenuPopup::close() {
    teardown();
}

bool X11MenuPopup::showing(int menuId) const {
    for (const Level& l : levels_)
        if (l.menu == menuId)
            return true;
    return false;
}

void X11MenuPopup::destroyLevel(Level& level) {
    Display* dpy = backend_.display();
    if (dpy && level.surface.window)
        XSelectInput(dpy, level.surface.window, NoEventMask);  // no DestroyNotify for the backend
    backend_.destroyPopupSurface(level.surface);
}

void X11MenuPopup::closeLevelsFrom(size_t level) {
    while (levels_.size() > level) {
        destroyLevel(levels_.back());
        levels_.pop_back();
    }
    if (level > 0 && level <= levels_.size()) {
        Level& parent = levels_[level - 1];
        if (parent.openItem >= 0) {
            parent.openItem = -1;
            requestRedraw(parent);
        }
    }
}

void X11MenuPopup::teardown() {
    if (levels_.empty())
        return;
    Display* dpy = backend_.display();
    if (dpy) {
        XUngrabPointer(dpy, CurrentTime);
        XUngrabKeyboard(dpy, CurrentTime);
        backend_.setMenuHoldsKeyboard(false);  // game mode takes it back
    }
    while (!levels_.empty()) {
        destroyLevel(levels_.back());
        levels_.pop_back();
    }
    if (dpy)
        XFlush(dpy);
    windowId_ = 0;
    rootMenu_ = 0;
}

void X11MenuPopup::modelChanged() {
    // Level by level from the top: a level whose menu is gone, or whose
    // parent item no longer opens it, goes with everything below it.
    for (size_t i = 0; i < levels_.size(); ++i) {
        Level& level = levels_[i];
        const Menu* m = menuModel().find(level.menu);
        bool linked = m != nullptr;
        if (linked && i > 0) {
            const Level& parent = levels_[i - 1];
            const MenuItem* item = itemAt(parent, parent.openItem);
            linked = item && item->submenu == level.menu;
        }
        if (!linked) {
            closeLevelsFrom(i);
            break;
        }
        Layout l = layoutOf(level.menu);
        if (level.highlight >= l.rows)
            level.highlight = -1;
        if (l.width != level.width || l.height != level.height) {
            level.width = l.width;
            level.height = l.height;
            int sw = backend_.screenWidth(), sh = backend_.screenHeight();
            level.x = std::clamp(level.x, 0, std::max(0, sw - l.width));
            level.y = std::clamp(level.y, 0, std::max(0, sh - l.height));
            XMoveResizeWindow(backend_.display(), level.surface.window, level.x, level.y, l.width, l.height);
        }
        publishLabels(level);
        requestRedraw(level);
    }
    if (levels_.empty())
        return;
    XFlush(backend_.display());
}

void X11MenuPopup::requestRedraw(const Level& level) {
    // An exposure of the whole window: drawn when the loop next reads events,
    // never in the middle of the program's own callback.
    XClearArea(backend_.display(), level.surface.window, 0, 0, 0, 0, True);
}

const MenuItem* X11MenuPopup::itemAt(const Level& level, int item) const {
    const Menu* m = menuModel().find(level.menu);
    if (!m || item < 0 || item >= int(m->items.size()))
        return nullptr;
    return &m->items[item];
}

bool X11MenuPopup::opensSubMenu(const MenuItem* item) const {
    return item && item->isSubMenu() && menuModel().find(item->submenu);
}

int X11MenuPopup::levelOfWindow(::Window w) const {
    for (size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].surface.window == w)
            return int(i);
    return -1;
}

void X11MenuPopup::hit(int rootX, int rootY, int& level, int& item) const {
    level = -1;
    item = -1;
    // The deepest level is on top where levels overlap.
    for (int i = int(levels_.size()) - 1; i >= 0; --i) {
        const Level& l = levels_[i];
        if (rootX < l.x || rootY < l.y || rootX >= l.x + l.width || rootY >= l.y + l.height)
            continue;
        level = i;
        int localY = rootY - l.y - kBorder;
        int localX = rootX - l.x - kBorder;
        int itemHeight = layoutOf(l.menu).itemHeight;
        if (localX >= 0 && localX < l.width - 2 * kBorder && localY >= 0) {
            int index = localY / itemHeight;
            if (itemAt(l, index))
                item = index;
        }
        return;
    }
}

void X11MenuPopup::pointerMoved(int rootX, int rootY) {
    if (std::abs(rootX - pressX_) > kSlop || std::abs(rootY - pressY_) > kSlop)
        moved_ = true;
    int level = -1, item = -1;
    hit(rootX, rootY, level, item);
    if (level < 0) {
        // Off the menus: the cascade stays, only the deepest highlight goes.
        Level& last = levels_.back();
        if (last.highlight != -1 && last.openItem == -1) {
            last.highlight = -1;
            requestRedraw(last);
        }
        return;
    }
    Level& l = levels_[size_t(level)];
    if (l.highlight != item) {
        l.highlight = item;
        requestRedraw(l);
    }
    const MenuItem* entry = itemAt(l, item);
    if (opensSubMenu(entry)) {
        if (l.openItem == item && size_t(level) + 1 < levels_.size())
            closeLevelsFrom(size_t(level) + 2);
        else {
            closeLevelsFrom(size_t(level) + 1);
            Layout sub = layoutOf(entry->submenu);
            int x = 0, y = 0;
            placeSubMenu(size_t(level), item, x, y, sub);
            if (addLevel(entry->submenu, x, y)) {
                levels_[size_t(level)].openItem = item;
                requestRedraw(levels_[size_t(level)]);
            }
        }
    } else if (item >= 0) {
        // On a plain entry deeper levels go; on the frame they stay, so the
        // pointer can cross it on the way into an open sub-menu.
        closeLevelsFrom(size_t(level) + 1);
    }
}

void X11MenuPopup::finish(std::vector<Event>& out, int rootX, int rootY, const Level* chosenLevel,
                          int chosenItem) {
    Event closed;
    closed.type = EventType::MenuClosed;
    closed.window = windowId_;
    closed.menu = rootMenu_;
    closed.x = rootX - originX_;
    closed.y = rootY - originY_;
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

bool X11MenuPopup::takesKeyEvent(const XKeyEvent& key, bool press) {
    unsigned char& bits = takenKeys_[(key.keycode >> 3) & 31];
    const unsigned char bit = static_cast<unsigned char>(1u << (key.keycode & 7));
    if (press) {
        if (levels_.empty())
            return bits & bit;  // a repeat of a key the menu took
        bits |= bit;
        return true;
    }
    if (!(bits & bit))
        return !levels_.empty();
    // Without detectable repeat a held key repeats as a release and a press
    // with one time stamp; the key is still down then.
    Display* dpy = backend_.display();
    if (dpy && XEventsQueued(dpy, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time)
            return true;
    }
    bits &= static_cast<unsigned char>(~bit);
    return true;
}

bool X11MenuPopup::handleEvent(XEvent& ev, std::vector<Event>& out) {
    if (ev.type == KeymapNotify) {
        // Focus came back: a taken key released elsewhere meanwhile is free again.
        for (size_t i = 0; i < sizeof takenKeys_; ++i)
            takenKeys_[i] &= static_cast<unsigned char>(ev.xkeymap.key_vector[i]);
        return false;
    }
    if ((ev.type == KeyPress || ev.type == KeyRelease) && !takesKeyEvent(ev.xkey, ev.type == KeyPress))
        return false;
    if (levels_.empty())
        return ev.type == KeyPress || ev.type == KeyRelease;
    int own = levelOfWindow(ev.xany.window);
    switch (ev.type) {
    case kExpose:
        if (own >= 0 && ev.xexpose.count == 0)
            draw(levels_[size_t(own)]);
        return own >= 0;
    case MotionNotify:
        // Under the grab every pointer event comes here; one that reached a
        // program window before the grab took over is the menu's too.
        pointerMoved(ev.xmotion.x_root, ev.xmotion.y_root);
        return true;
    case ButtonPress: {
        if (ev.xbutton.button > 3)
            return true;  // wheel steps neither choose nor close
        int level = -1, item = -1;
        hit(ev.xbutton.x_root, ev.xbutton.y_root, level, item);
        if (level < 0) {
            finish(out, ev.xbutton.x_root, ev.xbutton.y_root, nullptr, -1);
            return true;
        }
        pointerMoved(ev.xbutton.x_root, ev.xbutton.y_root);
        return true;
    }
    case ButtonRelease: {
        if (ev.xbutton.button > 3)
            return true;
        int rx = ev.xbutton.x_root, ry = ev.xbutton.y_root;
        bool openingClick = openingHeld_ && ev.xbutton.button == openingButton_ && !moved_;
        if (ev.xbutton.button == openingButton_)
            openingHeld_ = false;
        pointerMoved(rx, ry);
        if (openingClick)
            return true;  // click-then-click: the menu waits for the second click
        int level = -1, item = -1;
        hit(rx, ry, level, item);
        if (level < 0) {
            finish(out, rx, ry, nullptr, -1);
            return true;
        }
        const MenuItem* entry = itemAt(levels_[size_t(level)], item);
        if (entry && !entry->isSubMenu())
            finish(out, rx, ry, &levels_[size_t(level)], item);
        return true;
    }
    case KeyPress: {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        if (sym == XK_Escape) {
            finish(out, ev.xkey.x_root, ev.xkey.y_root, nullptr, -1);
        } else if (sym == XK_Return || sym == XK_KP_Enter) {
            Level& last = levels_.back();
            const MenuItem* entry = itemAt(last, last.highlight);
            if (entry && !entry->isSubMenu())
                finish(out, ev.xkey.x_root, ev.xkey.y_root, &last, last.highlight);
        }
        return true;
    }
    case KeyRelease:
        return true;
    case DestroyNotify: {
        // Another client destroyed one of the pop-ups (ours never report):
        // the whole menu closes as if cancelled.
        int gone = levelOfWindow(ev.xdestroywindow.window);
        if (gone < 0)
            return own >= 0;
        backend_.destroyPopupSurface(levels_[size_t(gone)].surface, true);
        ::Window r = 0, c = 0;
        int rx = pressX_, ry = pressY_, wx = 0, wy = 0;
        unsigned buttons = 0;
        XQueryPointer(backend_.display(), backend_.rootWindow(), &r, &c, &rx, &ry, &wx, &wy, &buttons);
        finish(out, rx, ry, nullptr, -1);
        return true;
    }
    default:
        return own >= 0;
    }
}

void X11MenuPopup::draw(Level& level) {
    const Menu* m = menuModel().find(level.menu);
    if (!m)
        return;
    ContextSaver saver;
    if (!backend_.makePopupCurrent(level.surface))
        return;
    const BitmapFont& font = fontOf(m);
    Layout l = layoutOf(level.menu);
    int w = level.width, h = level.height;

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);  // y down, as the layout is measured
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(kFrame.r, kFrame.g, kFrame.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fillRect(kBorder, kBorder, w - 2 * kBorder, h - 2 * kBorder, kBackground);

    {
        GlyphUnpackScope unpack;
        for (size_t i = 0; i < size_t(l.rows); ++i) {
            const MenuItem& item = m->items[i];
            int top = kBorder + int(i) * l.itemHeight;
            bool lit = int(i) == level.highlight || int(i) == level.openItem;
            bool dead = item.isSubMenu() && !menuModel().find(item.submenu);
            if (lit && !dead)
                fillRect(kBorder, top, w - 2 * kBorder, l.itemHeight, kHighlight);
            Colour ink = dead ? kDeadText : lit ? kHighlightText : kText;
            glColor3f(ink.r, ink.g, ink.b);
            glRasterPos2i(kBorder + kPadX, top + kPadY + font.ascent);
            for (unsigned char c : l.texts[i])
                drawBitmapGlyphInScope(font, c);
            if (item.isSubMenu()) {
                // A small right-pointing triangle marks an item that opens a menu.
                int right = w - kBorder - kPadX / 2 - 2;
                int mid = top + l.itemHeight / 2;
                glBegin(GL_TRIANGLES);
                glVertex2i(right - kArrowWidth, mid - kArrowWidth);
                glVertex2i(right - kArrowWidth, mid + kArrowWidth);
                glVertex2i(right, mid);
                glEnd();
            }
        }
    }
    if (level.surface.doubleBuffer)
        glXSwapBuffers(backend_.display(), level.surface.window);
    else
        glFlush();
}

}  // namespace x11
}  // namespace qw
