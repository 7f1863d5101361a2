#pragma once
// One desktop for a test on any backend: under X11 the test's own Xvfb +
// openbox, programs on DISPLAY, input through XTest and pixels grabbed from
// the windows (Xwayland: the same against the Xwayland of a private sway);
// under Wayland a private sway (sway.h), programs on WAYLAND_DISPLAY with no
// DISPLAY and no QUILLWIN_BACKEND, windows found in sway's tree, keys through
// wtype, the pointer the harness's virtual one and pixels from grim; under
// headless no display server at all, each program with
// QUILLWIN_BACKEND=headless and a -vdev FIFO of its own, input written to
// that FIFO as 'key' and 'pointer' lines, and pixels cut out of a
// 'screenshot' the program writes on request.
//
// Headless windows cannot be looked up by title: a test says where the
// window stands there (headlessPlace, unplaced() for a window the program
// does not place), and input goes to the latest program started.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "backend.h"
#include "image.h"
#include "program.h"
#include "sway.h"
#include "vdev_fifo.h"
#include "virtual_keyboard.h"
#include "wait.h"
#include "wayland_window.h"
#include "xserver.h"
#include "xwindow.h"

namespace qw::test {

// What the backends do differently, for the expectations that depend on it.
// (Cases that need X itself, such as frames, titles and other clients, run
// on X11 alone: see x11Only(). Pop-up menus are found on either backend:
// tests/e2e/popup_menus.h.)
struct BackendDifferences {
  bool grabWhileBusy;    // the screen can be read while the program is busy in a callback
  int cascade;           // an unplaced top-level window n stands at (n, n) * cascade
  bool activateFocuses;  // ScreenWindow::activate() moves the keyboard focus; else a click does
  bool placesTopLevels;  // a program-given top-level position is where the window stands
  bool warpsPointer;     // glutWarpPointer moves the pointer
  bool pointerInPictures = false;  // the pointer shows in grabbed pictures where it stands
  bool startsIconic = true;        // -iconic starts a window iconified; else it is a plain start
  // A window's pixels can be read whatever the program's -vdev stream is;
  // headless: only when the stream is the FIFO the harness writes to.
  bool grabsWithAnyStream = true;
};
const BackendDifferences& differencesOf(Backend backend);

// Where the n-th (from 0) unplaced top-level window of a program stands under
// headless.
Rect unplaced(int width, int height, int n = 0);

class Desktop;

// A program's top-level window: its client area, the input aimed at it and
// its pixels.
class ScreenWindow {
 public:
  Rect geometry() const;  // client area, screen coordinates
  Image grab() const;     // its pixels; kept as the failure artifact
  bool activate() const;  // X11, Wayland: raised and focused; headless: the latest window has the focus already
  void movePointer(int x, int y) const;  // window coordinates
  void press(int button, int x, int y) const;
  void release(int button) const;
  void click(int button, int x, int y) const;
  void drag(int button, Point from, Point to, int steps = 10) const;
  void scroll(int clicks, int x, int y) const;  // > 0 up (button 4), < 0 down (button 5)
  void close() const;  // as the window manager's close button (Wayland: the compositor's close request)
  // X11, Wayland: the window is destroyed; headless: its program has ended
  // (a headless window is not seen from outside while the program runs).
  bool waitGone(Millis timeout = kDefaultTimeout) const;
  // A new client-area size asked for from outside the program (X11: by
  // another client; Wayland: by the compositor); false under headless.
  bool resizeFromOutside(int width, int height) const;
  // The subwindow at `place` in this window's coordinates: under X11 the
  // child with exactly that rectangle, once there is one; elsewhere that
  // part of the window.
  std::optional<ScreenWindow> subwindow(Rect place, Millis timeout = kDefaultTimeout) const;
  const XWindow* x11() const { return xwindow_ ? &*xwindow_ : nullptr; }
  const WaylandWindow* wayland() const { return wlwindow_ ? &*wlwindow_ : nullptr; }

 private:
  friend class Desktop;
  ScreenWindow(Desktop& desktop, std::optional<XWindow> xwindow, Rect place, int number)
      : desktop_(&desktop), xwindow_(std::move(xwindow)), place_(place), number_(number) {}
  ScreenWindow(Desktop& desktop, WaylandWindow window) : desktop_(&desktop), wlwindow_(window) {}
  Desktop* desktop_;
  std::optional<XWindow> xwindow_;
  std::optional<WaylandWindow> wlwindow_;
  Rect place_;
  int number_ = 0;
  Program* program_ = nullptr;  // headless: the program showing it
};

class Desktop {
 public:
  explicit Desktop(Backend backend);
  ~Desktop();  // stops the programs before the server or the FIFOs go
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Backend backend() const { return backend_; }
  bool headless() const { return backend_ == Backend::Headless; }
  bool wayland() const { return backend_ == Backend::Wayland; }
  const BackendDifferences& differences() const { return differencesOf(backend_); }
  XServer& x11();  // the X server; fails the test under headless and Wayland
  Sway& sway();    // the compositor; fails the test under X11 and headless

  // Runs a program on this desktop. A "-vdev PATH" among the arguments is
  // the stream headless input is written to; otherwise headless programs get
  // a FIFO of their own.
  Program& run(std::string name, Program::Options options = {});

  // X11: the managed window titled `title`; Wayland: the shown window with
  // that title in sway's tree. Headless: the window at
  // headlessPlace, numbered headlessNumber by the toolkit, once the program
  // reads its stream.
  std::optional<ScreenWindow> waitForWindow(std::string_view title, Rect headlessPlace, int headlessNumber = 1,
                                            Millis timeout = kDefaultTimeout);

  // Input (key names as in xwindow.h), to the latest program under headless.
  // Wayland: keys are held on a virtual keyboard of the harness's own, the
  // same one for every held key (virtual_keyboard.h); typed keys go
  // through wtype.
  void typeKey(std::string_view key, std::initializer_list<std::string_view> modifiers = {});
  void typeText(std::string_view text);
  void keyDown(std::string_view key);
  void keyUp(std::string_view key);
  void movePointer(int screenX, int screenY);
  void buttonDown(int button);
  void buttonUp(int button);

  // The whole screen as the latest program shows it under headless.
  Image grabScreen();

  // Lines the harness itself has written to the latest program's stream
  // (under headless its input and screenshot requests; 0 under X11), for
  // the line numbers in the program's warnings.
  int streamLinesWritten() const;

 private:
  friend class ScreenWindow;
  struct Run;
  bool send(const std::string& lines);  // to the latest headless program's stream
  Image screenshot();                   // headless: the latest program's screen
  Image grabRegion(Rect region);        // headless and Wayland: part of the screen
  void wtype(const std::vector<std::string>& args);

  Backend backend_;
  std::optional<Sway> sway_;  // declared first: destroyed after the programs and X
  std::optional<XServer> x_;  // destroyed after the programs
  std::unique_ptr<VirtualKeyboard> heldKeys_;  // Wayland: plugged in at the first keyDown
  std::string dir_;           // headless screenshots
  int shots_ = 0;
  std::vector<std::unique_ptr<Run>> runs_;
};

// A fixture parameterised by the backend (see backend.h), or by a tuple of
// the backend and more (Combine(bothBackends(), Values(...))).
template <class Param = Backend>
class BackendTestOf : public ::testing::TestWithParam<Param> {
 protected:
  static Backend backendOf(const Param& p) {
    if constexpr (std::is_same_v<Param, Backend>)
      return p;
    else
      return std::get<Backend>(p);
  }
  Program& run(std::string name, Program::Options options = {}) { return desk.run(std::move(name), std::move(options)); }
  bool headless() const { return desk.headless(); }

  Desktop desk{backendOf(this->GetParam())};
};
using BackendTest = BackendTestOf<>;

}  // namespace qw::test
