// What the event loop needs of the menu system.
#pragma once

#include "event.h"
#include "state.h"

namespace qw {

// A mouse button went down in w. When a menu is attached to that button,
// opens it at the pointer and returns true: the press then belongs to the
// menu and does not reach the window's mouse callback.
bool menuButtonPress(Window& w, const Event& e);

// MenuChosen and MenuClosed events from the backend.
void menuHandleEvent(const Event& e);

// The window a menu is open from, 0 when no menu is open.
int menuOpenFrom();

// w is going away: a menu open from it closes.
void menuWindowDestroyed(int windowId);

// Number of entries of the current menu (glutGet(GLUT_MENU_NUM_ITEMS)); 0 with no current menu.
int currentMenuItemCount();

// glutExit: closes any open menu, forgets all menus.
void menusShutdown();

}  // namespace qw
