// Menu semantics: which press opens which menu, what the program is told
// when a menu opens, closes or is chosen from, and the safe destruction of
// menus. The pop-up itself belongs to the window-system backend.
#include <quillwin/quillwin.h>

#include "dispatch.h"
#include "menu.h"
#include "menu_model.h"
#include "menu_system.h"

namespace qw {

namespace {

struct OpenMenu {
    int window = 0;  // the window the menu was opened from; 0 when none is open
    int menu = 0;    // the menu the press opened (the top of the cascade)
    int button = 0;  // the button whose press opened it
};

// Deliberately not a static object with a destructor: a program that ends
// with exit() and no glutExit must not have the pop-up torn down after the
// backend it talks to has already gone. menusShutdown deletes it.
MenuPopup* g_popup = nullptr;
bool g_popupTried = false;
OpenMenu g_open;

MenuPopup* popup() {
    if (!g_popupTried && haveBackend()) {
        g_popupTried = true;
        g_popup = createMenuPopup().release();
    }
    return g_popup;
}

// Tells the program a menu came into use or went out of use. The status
// callback takes the pointer position, the older state callback does not;
// a program may register both and then hears both.
void notifyUse(int windowId, int menuId, int use, int x, int y) {
    ToolkitState& s = state();
    if (!s.menuStatus && !s.menuState)
        return;
    if (Window* w = findWindow(windowId))
        makeWindowCurrent(*w);
    menuModel().setCurrent(menuId);
    if (s.menuStatus)
        s.menuStatus(use, x, y);
    if (s.menuState && s.initialised)
        s.menuState(use);
}

// The pop-up went away (for any reason): forget it and tell the program.
// `held` says whether the press that opened it is still down.
void closed(int x, int y, bool held) {
    if (!g_open.window)
        return;
    OpenMenu was = g_open;
    g_open = OpenMenu{};
    // When the pop-up took the opening press's release, the loop's record of
    // held buttons must not keep the button down, nor go on expecting the
    // release to reach the window. A button still down will be released to
    // the window, which then drops it as the menu's.
    if (!held && was.button >= 0 && was.button < 16) {
        int bit = 1 << was.button;
        state().buttonsHeld &= ~bit;
        if (Window* w = findWindow(was.window))
            w->menuOwnedButtons &= ~bit;
    }
    notifyUse(was.window, was.menu, GLUT_MENU_NOT_IN_USE, x, y);
}

// Takes the pop-up down on the toolkit's initiative (the menu or window it
// belongs to is going away) and reports the end of use at once.
void closeNow() {
    if (!g_open.window)
        return;
    bool held = g_popup && g_popup->openingButtonHeld();
    if (g_popup)
        g_popup->close();
    closed(0, 0, held);
}

}  // namespace

bool menuButtonPress(Window& w, const Event& e) {
    if (e.button < 0 || e.button > 2)
        return false;
    int id = w.menuForButton[e.button];
    if (!id || !menuModel().find(id))
        return false;
    if (g_open.window)
        return true;  // a menu is already up; this press is not the window's
    MenuPopup* p = popup();
    if (!p || !p->open(w.native, w.id, id, e.x, e.y, e.button))
        return false;  // no pop-up could be shown: the press stays the window's
    g_open = OpenMenu{w.id, id, e.button};
    notifyUse(w.id, id, GLUT_MENU_IN_USE, e.x, e.y);
    return true;
}

void menuHandleEvent(const Event& e) {
    if (e.type == EventType::MenuClosed) {
        bool held = g_open.button >= 0 && g_open.button < 16 && (e.buttons & (1 << g_open.button));
        closed(e.x, e.y, held);
        return;
    }
    if (e.type != EventType::MenuChosen)
        return;
    // The choice concerns the window the menu was opened from; if that window
    // or the menu went away in the meantime there is nobody to tell.
    Window* w = findWindow(e.window);
    Menu* m = menuModel().find(e.menu);
    if (!w || w->destroying || !m || !m->callback)
        return;
    makeWindowCurrent(*w);
    menuModel().setCurrent(m->id);
    Callback<int> callback = m->callback;  // the callback may destroy the menu
    callback(e.value);
}

int menuOpenFrom() { return g_open.window; }

void menuWindowDestroyed(int windowId) {
    if (g_open.window == windowId)
        closeNow();
}

void menusShutdown() {
    if (g_popup && g_open.window)
        g_popup->close();
    g_open = OpenMenu{};
    for (int id : menuModel().ids())
        destroyMenu(id);
    menuModel().clear();
    delete g_popup;
    g_popup = nullptr;
    g_popupTried = false;
}

bool destroyMenu(int id) {
    MenuModel& model = menuModel();
    Menu* m = model.find(id);
    if (!m || m->destroying)
        return false;
    m->destroying = true;
    if (g_open.window && g_popup && g_popup->showing(id))
        closeNow();
    for (auto& [wid, w] : state().windows)
        for (int& attached : w->menuForButton)
            if (attached == id)
                attached = 0;
    if (m->destroy) {
        int previous = model.current();
        model.setCurrent(id);
        Callback<> destroy = m->destroy;
        destroy();
        if (!model.setCurrent(previous))
            model.clearCurrent();
    }
    model.destroy(id);  // also clears the current menu when it was this one
    menuModelChanged();
    return true;
}

void menuModelChanged() {
    if (g_open.window && g_popup)
        g_popup->modelChanged();
}

}  // namespace qw
