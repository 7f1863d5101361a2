#pragma once
// A program's top-level window on the test's sway desktop, found in sway's
// tree: its place, focus and closing as a user would. Input and pixels go
// through the desktop (sway.h): Wayland gives clients no way to reach
// another client's window.

#include <string>

#include "image.h"
#include "sway.h"
#include "wait.h"

namespace qw::test {

class WaylandWindow {
 public:
  WaylandWindow(const Sway& sway, long id) : sway_(&sway), id_(id) {}

  long id() const { return id_; }  // sway's con_id
  bool exists() const { return sway_->view(id_).has_value(); }
  std::string title() const;
  Rect geometry() const;  // client area, output coordinates; empty once gone
  bool hasFocus() const;
  bool waitGone(Millis timeout = kDefaultTimeout) const;

  // Focused through sway, as a click on it would; waits for the focus.
  bool activate(Millis timeout = kDefaultTimeout) const;
  // Moved by sway to (x, y) of the output, as a user's drag would; waits
  // until its tree has it there (input may follow a moment later).
  bool moveTo(int x, int y, Millis timeout = kDefaultTimeout) const;
  // What a user's close does: sway sends the toplevel a close request.
  void close() const;
  // A new size as the compositor gives it (sway's resize); false if it will not.
  bool resize(int width, int height) const;
  // The client area as on the output; kept as the test's failure artifact.
  Image grab() const;

 private:
  const Sway* sway_;
  long id_;
};

}  // namespace qw::test
