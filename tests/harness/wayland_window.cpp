/*
 * Drives one window through sway commands addressed by its con_id and reads the outcome back from
 * sway's tree. Nothing is cached: each getter looks the id up afresh, so a window that has gone
 * gives an empty title, an empty rectangle and no focus. A command that sway refuses is recorded
 * as a non-fatal test failure, with sway's own error text.
 */
#include "wayland_window.h"

#include <gtest/gtest.h>

#include "artifacts.h"

namespace qw::test {

std::string WaylandWindow::title() const {
  auto v = sway_->view(id_);
  return v ? v->title : "";
}

Rect WaylandWindow::geometry() const {
  auto v = sway_->view(id_);
  return v ? v->rect : Rect{};
}

bool WaylandWindow::hasFocus() const {
  auto v = sway_->view(id_);
  return v && v->focused;
}

bool WaylandWindow::waitGone(Millis timeout) const {
  return waitUntil([&] { return !exists(); }, timeout);
}

bool WaylandWindow::activate(Millis timeout) const {
  std::string error;
  if (!sway_->command("[con_id=" + std::to_string(id_) + "] focus", &error)) {
    ADD_FAILURE() << "sway would not focus window " << id_ << ": " << error;
    return false;
  }
  // Sway's acceptance of the command is not taken as proof; the tree has to show the focus before
  // the timeout.
  return waitUntil([&] { return hasFocus(); }, timeout);
}

bool WaylandWindow::moveTo(int x, int y, Millis timeout) const {
  std::string error;
  const std::string to = std::to_string(x) + " " + std::to_string(y);
  if (!sway_->command("[con_id=" + std::to_string(id_) + "] move absolute position " + to, &error)) {
    ADD_FAILURE() << "sway would not move window " << id_ << ": " << error;
    return false;
  }
  return waitUntil([&] { const Rect g = geometry(); return g.x == x && g.y == y; }, timeout);
}

void WaylandWindow::close() const {
  std::string error;
  if (!sway_->command("[con_id=" + std::to_string(id_) + "] kill", &error))
    ADD_FAILURE() << "sway would not close window " << id_ << ": " << error;
}

// Returns as soon as sway has answered. The client may still be adapting, so a caller that needs
// the new geometry has to wait for it.
bool WaylandWindow::resize(int width, int height) const {
  std::string error;
  const bool ok = sway_->command("[con_id=" + std::to_string(id_) + "] resize set width " + std::to_string(width) +
                                     " px height " + std::to_string(height) + " px",
                                 &error);
  if (!ok) ADD_FAILURE() << "sway would not resize window " << id_ << ": " << error;
  return ok;
}

Image WaylandWindow::grab() const {
  const Rect at = geometry();
  // A window that has gone has no rectangle to grab, so an empty image is kept and returned.
  Image image = at.empty() ? Image{} : sway_->grab(at);
  keepForFailure(image);
  return image;
}

}  // namespace qw::test
