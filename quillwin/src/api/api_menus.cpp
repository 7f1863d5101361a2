// Menu calls: argument and state checks, then the menu model and system.
#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/menu_model.h"
#include "core/menu_system.h"
#include "core/report.h"
#include "core/state.h"
#include "fonts/bitmap_font.h"

namespace {

using qw::MenuEdit;

// The calls check start-up, window or current menu, hand the work to the shared menu model, and
// turn a failure into a warning that carries the caller's own name. Edits apply to the current
// menu: currentMenu finds it, the model makes the change, and edited announces a success or
// explains a refusal. Menus are passed around by id, with 0 standing for none.
bool initialised(const char* fn) { return qw::requireInit(fn); }

// The current menu, or null after reporting that there is none.
qw::Menu* currentMenu(const char* fn) {
    if (!initialised(fn))
        return nullptr;
    // Looked up by id on every call, so no Menu pointer is kept from one call to the next.
    qw::Menu* m = qw::menuModel().find(qw::menuModel().current());
    if (!m)
        qw::warning("%s: no current menu", fn);
    return m;
}

std::string labelText(const char* fn, const char* label) {
    if (label)
        return label;
    // The edit still goes ahead with an empty label, so the numbers of later items stay as the
    // program counts them.
    qw::warning("%s: null label, using an empty one", fn);
    return {};
}

bool validButton(const char* fn, int button) {
    // The three button constants are 0, 1 and 2, so a range test covers them. The result also
    // guards an index into menuForButton, so wheel buttons, numbered from 3, must not get through.
    if (button >= GLUT_LEFT_BUTTON && button <= GLUT_RIGHT_BUTTON)
        return true;
    qw::warning("%s: button %d is not GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON or GLUT_RIGHT_BUTTON", fn, button);
    return false;
}

// Reports a failed edit in the caller's words; true when it succeeded.
bool edited(const char* fn, MenuEdit result, int menu, int item, int submenu) {
    // Results not listed here would return false without a warning, so a new MenuEdit value needs
    // its own case.
    switch (result) {
    case MenuEdit::Ok:
        // Called on success only; a refused edit is not announced.
        qw::menuModelChanged();
        return true;
    case MenuEdit::NoMenu:
        qw::warning("%s: no current menu", fn);
        break;
    // Asking menu 2, with 3 items, for item 5 prints "menu 2 has no item 5 (it has 3)".
    case MenuEdit::BadItem:
        qw::warning("%s: menu %d has no item %d (it has %d)", fn, menu, item,
                    qw::menuModel().itemCount(menu));
        break;
    case MenuEdit::BadSubMenu:
        qw::warning("%s: no menu with id %d", fn, submenu);
        break;
    // If menu 1 already leads to menu 2, adding menu 1 to menu 2 ends here, and the text names the
    // submenu first: "menu 1 leads back to menu 2".
    case MenuEdit::Cycle:
        qw::warning("%s: menu %d leads back to menu %d; a menu cannot contain itself", fn, submenu, menu);
        break;
    }
    return false;
}

}  // namespace

extern "C" {

int glutCreateMenu(void (*callback)(int value)) {
    if (!initialised("glutCreateMenu"))
        return 0;
    int id = qw::menuModel().create();
    // The result of find is used without a test because the id was created one line earlier.
    qw::menuModel().find(id)->callback.setPlain(callback);
    return id;
}

int glutCreateMenuUcall(void (*callback)(int value, void* data), void* data) {
    if (!initialised("glutCreateMenuUcall"))
        return 0;
    int id = qw::menuModel().create();
    // The data pointer is stored beside the callback; ownership stays with the program, and it
    // must remain valid as long as the callback can run.
    qw::menuModel().find(id)->callback.setUcall(callback, data);
    return id;
}

void glutDestroyMenu(int menu) {
    if (!initialised("glutDestroyMenu"))
        return;
    // Checked here so that an unknown id gets a warning and destroyMenu is handed existing menus
    // only.
    if (!qw::menuModel().find(menu)) {
        qw::warning("glutDestroyMenu: no menu with id %d", menu);
        return;
    }
    qw::destroyMenu(menu);
}

int glutGetMenu(void) {
    if (!initialised("glutGetMenu"))
        return 0;
    return qw::menuModel().current();
}

void glutSetMenu(int menu) {
    if (!initialised("glutSetMenu"))
        return;
    if (!qw::menuModel().setCurrent(menu))
        qw::warning("glutSetMenu: no menu with id %d", menu);
}

void glutAddMenuEntry(const char* label, int value) {
    const char* fn = "glutAddMenuEntry";
    // A plain entry involves no item number and no submenu, so zeros fill those places in the
    // report.
    if (qw::Menu* m = currentMenu(fn))
        edited(fn, qw::menuModel().addEntry(m->id, labelText(fn, label), value), m->id, 0, 0);
}

void glutAddSubMenu(const char* label, int submenu) {
    const char* fn = "glutAddSubMenu";
    // The submenu id goes to the model and again to edited, which needs it to word the bad-submenu
    // and cycle warnings.
    if (qw::Menu* m = currentMenu(fn))
        edited(fn, qw::menuModel().addSubMenu(m->id, labelText(fn, label), submenu), m->id, 0, submenu);
}

void glutChangeToMenuEntry(int item, const char* label, int value) {
    const char* fn = "glutChangeToMenuEntry";
    // The item number is not checked here; the model judges it and answers BadItem.
    if (qw::Menu* m = currentMenu(fn))
        edited(fn, qw::menuModel().changeToEntry(m->id, item, labelText(fn, label), value), m->id, item, 0);
}

void glutChangeToSubMenu(int item, const char* label, int submenu) {
    const char* fn = "glutChangeToSubMenu";
    if (qw::Menu* m = currentMenu(fn))
        edited(fn, qw::menuModel().changeToSubMenu(m->id, item, labelText(fn, label), submenu), m->id, item,
               submenu);
}

void glutRemoveMenuItem(int item) {
    const char* fn = "glutRemoveMenuItem";
    if (qw::Menu* m = currentMenu(fn))
        edited(fn, qw::menuModel().removeItem(m->id, item), m->id, item, 0);
}

void glutAttachMenu(int button) {
    const char* fn = "glutAttachMenu";
    qw::Window* w = qw::requireWindow(fn);
    // Without a window the menu is not looked up, so one mistake does not bring two warnings.
    qw::Menu* m = w ? currentMenu(fn) : nullptr;
    if (m && validButton(fn, button))
        w->menuForButton[button] = m->id;
}

void glutDetachMenu(int button) {
    const char* fn = "glutDetachMenu";
    qw::Window* w = qw::requireWindow(fn);
    // Needs no current menu, unlike attaching: storing 0 clears the button whichever menu was
    // there.
    if (w && validButton(fn, button))
        w->menuForButton[button] = 0;
}

void glutSetMenuFont(int menu, void* font) {
    const char* fn = "glutSetMenuFont";
    if (!initialised(fn))
        return;
    // Works on the menu named by the argument, which need not be the current one.
    qw::Menu* m = qw::menuModel().find(menu);
    if (!m) {
        qw::warning("%s: no menu with id %d", fn, menu);
        return;
    }
    // The handle is checked before it is stored, so a bad one leaves the old font in place.
    if (!qw::bitmapFontFromHandle(font)) {
        qw::warning("%s: not a bitmap font; menu %d keeps its font", fn, menu);
        return;
    }
    m->font = font;
    // A font change is announced just like an edit to the items.
    qw::menuModelChanged();
}

void* glutGetMenuData(void) {
    qw::Menu* m = currentMenu("glutGetMenuData");
    return m ? m->userData : nullptr;
}

void glutSetMenuData(void* data) {
    // The pointer is stored as given and never freed here, so the program keeps ownership.
    if (qw::Menu* m = currentMenu("glutSetMenuData"))
        m->userData = data;
}

void glutMenuDestroyFunc(void (*callback)(void)) {
    if (qw::Menu* m = currentMenu("glutMenuDestroyFunc"))
        m->destroy.setPlain(callback);
}

void glutMenuDestroyFuncUcall(void (*callback)(void* data), void* data) {
    // Fills the same slot as glutMenuDestroyFunc, in the form that carries data.
    if (qw::Menu* m = currentMenu("glutMenuDestroyFuncUcall"))
        m->destroy.setUcall(callback, data);
}

void glutMenuStatusFunc(void (*callback)(int status, int x, int y)) {
    // Kept in the toolkit state, so it covers all menus and needs no current one, whereas the
    // destroy callback belongs to a single menu.
    if (initialised("glutMenuStatusFunc"))
        qw::state().menuStatus.setPlain(callback);
}

void glutMenuStatusFuncUcall(void (*callback)(int status, int x, int y, void* data), void* data) {
    if (initialised("glutMenuStatusFuncUcall"))
        qw::state().menuStatus.setUcall(callback, data);
}

void glutMenuStateFunc(void (*callback)(int state)) {
    if (initialised("glutMenuStateFunc"))
        qw::state().menuState.setPlain(callback);
}

}  // extern "C"
