// Window lifecycle and the redraw work the loop does for each window.
#pragma once

#include <string>

#include "state.h"

namespace qw {

// Creates a top-level window (parent 0) or a subwindow; 0 on failure (reported).
int createWindow(const std::string& title, int parent, int x, int y, int width, int height);
// The game-mode window: undecorated, override-redirect, at x, y (root).
int createGameModeWindow(int x, int y, int width, int height);
// Destroys the window and its subwindows, children first.
void destroyWindow(int id);
void destroyAllWindows();
// Called for each window about to be destroyed, while its native window and
// context still exist, so per-context resources can be freed with it.
void setWindowTeardownHook(void (*hook)(Window& window));

// Reshapes then redisplays every window that asked for it, stopping before
// the next window once stop() (when given) turns true.
void processWindowWork(bool (*stop)() = nullptr);
bool anyWindowWork();

// Number of top-level and sub windows alive.
int windowCount();

}  // namespace qw
