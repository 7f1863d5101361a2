#pragma once
// Clicks and drags made of a window's own press, movePointer and release,
// for every kind of window the harness drives.

#include <algorithm>

#include "image.h"

namespace qw::test {

template <class Window>
void clickOn(const Window& w, int button, int x, int y) {
  w.press(button, x, y);
  w.release(button);
}

template <class Window>
void dragOn(const Window& w, int button, Point from, Point to, int steps) {
  w.press(button, from.x, from.y);
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i)
    w.movePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  w.release(button);
}

}  // namespace qw::test
