// Menu-system services for the API layer (the event loop's side is menu.h).
#pragma once

namespace qw {

// Destroys a menu: takes it off screen and off every window button, runs its
// destroy callback with it as the current menu, then forgets it. Returns
// false when there is no such menu (or it is already being destroyed).
bool destroyMenu(int id);

// A menu was edited; whatever of it is on screen is redrawn.
void menuModelChanged();

}  // namespace qw
