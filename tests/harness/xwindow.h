#pragma once
// Windows of programs under test, seen from the harness's own X connection,
// and the input a person would give them (XTest: the server cannot tell these
// events from real ones).

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "wait.h"

namespace qw::test {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Frame widths the window manager reports in _NET_FRAME_EXTENTS.
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

class XWindow {
 public:
  XWindow(Display* display, unsigned long id) : dpy_(display), id_(id) {}

  unsigned long id() const { return id_; }
  Display* display() const { return dpy_; }
  bool operator==(const XWindow& o) const { return id_ == o.id_; }

  bool exists() const;
  std::string title() const;      // _NET_WM_NAME, else WM_NAME
  std::string iconTitle() const;  // _NET_WM_ICON_NAME, else WM_ICON_NAME
  bool viewable() const;          // mapped, and every ancestor mapped
  int wmState() const;            // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 none
  std::vector<std::string> netWmState() const;  // atom names in _NET_WM_STATE
  std::optional<FrameExtents> frameExtents() const;
  std::optional<std::vector<unsigned long>> cardinalProperty(std::string_view name) const;
  std::optional<std::string> stringProperty(std::string_view name) const;
  std::string windowClass() const;  // WM_CLASS "instance.class"
  Rect geometry() const;            // client area in root coordinates; empty if gone
  std::vector<XWindow> children() const;  // direct children, bottom to top
  bool hasFocus() const;            // the input focus is this window or inside it

  bool waitViewable(Millis timeout = kDefaultTimeout) const;
  bool waitUnviewable(Millis timeout = kDefaultTimeout) const;
  bool waitGone(Millis timeout = kDefaultTimeout) const;

  // Raises and focuses the window (through the window manager when one runs)
  // and waits until it has the focus.
  bool activate(Millis timeout = kDefaultTimeout) const;
  // What the title-bar close button does: a _NET_CLOSE_WINDOW request to the
  // window manager, which sends WM_DELETE_WINDOW. Without a window manager
  // the WM_DELETE_WINDOW message is sent directly.
  void closeFromWindowManager() const;
  void sendDeleteWindow() const;

  // Pointer input at client-area coordinates of this window.
  void movePointer(int x, int y) const;
  void press(int button, int x, int y) const;
  void release(int button) const;
  void click(int button, int x, int y) const;
  void drag(int button, Point from, Point to, int steps = 10) const;
  // Wheel clicks at (x, y): positive up (button 4), negative down (button 5).
  void scroll(int clicks, int x, int y) const;

  // The client area as on screen; kept as the test's failure artifact.
  Image grab() const;

 private:
  Display* dpy_;
  unsigned long id_;
};

// Client windows, depth-first from the root, whose title is exactly `title`.
std::vector<XWindow> windowsTitled(Display* display, std::string_view title);
// Every window holding a title (WM_NAME or _NET_WM_NAME), depth-first.
std::vector<XWindow> titledWindows(Display* display);

// Keyboard input goes to the focused window. A key is a keysym name
// ("Escape", "F10", "Page_Up", "Left", "space", "plus", "A") or a single
// character ("a", "A", "+", "\n"); Shift is added for shifted symbols.
// Keysyms absent from the keymap are bound to a spare key code first.
// Throws std::invalid_argument for an unknown key name.
void typeKey(Display* display, std::string_view key, std::initializer_list<std::string_view> modifiers = {});
void typeText(Display* display, std::string_view text);
void keyDown(Display* display, std::string_view key);
void keyUp(Display* display, std::string_view key);

void movePointerTo(Display* display, int rootX, int rootY);
void buttonDown(Display* display, int button);
void buttonUp(Display* display, int button);
Point pointerPosition(Display* display);

// Runs every request made so far on the harness connection through the server.
void syncDisplay(Display* display);

// Drops what the input helpers remember about a connection (spare key codes
// bound to keysyms); called before the connection is closed.
void forgetDisplay(Display* display);

}  // namespace qw::test
