#pragma once
// Quillwin end-to-end test harness. Include this one header.
//
// Everything is in namespace qw::test. Waits return bool (or optional) and
// take a timeout that defaults to kDefaultTimeout (20 s); they return as soon
// as their condition holds, so long timeouts cost nothing when things work.
//
// Fixture --------------------------------------------------------------------
//   class DesktopTest : ::testing::Test      // TEST_F(MySuite, Case) : DesktopTest
//     XServer x;                             // own Xvfb + openbox for each test
//     Program& run(name, {args...});         // started with DISPLAY=x's display
//     Program& run(name, Program::Options{.args = {...}, .workDir = ...});
//
// Both backends (desktop.h, backend.h) ------------------------------------------
//   class MySuite : public BackendTest {};  TEST_P(MySuite, Case) {...}
//   INSTANTIATE_TEST_SUITE_P(, MySuite, bothBackends(), backendCaseName);  // Case/x11, Case/headless
//   (x11Only() for a suite of X-specific cases on the same fixture;
//    BackendTestOf<std::tuple<Backend, T>> with Combine for a further parameter)
//     Desktop desk;  Program& run(name, Options);  bool headless();
//   Desktop: run(name, Options)  // headless: QUILLWIN_BACKEND=headless, no DISPLAY, a -vdev FIFO
//     std::optional<ScreenWindow> waitForWindow(title, Rect headlessPlace, int headlessNumber = 1);
//       // headlessPlace: the window's rectangle there, unplaced(w, h, n) if the program sets none
//     typeKey/typeText/keyDown/keyUp/movePointer/buttonDown/buttonUp  // headless: stream lines
//     Image grabScreen();  XServer& x11();  differences()  // the table of what differs
//     int streamLinesWritten();  // the harness's own lines on the program's stream
//   Pop-up menus on either backend: tests/e2e/popup_menus.h (waitForPopup(desk, labels), ShownPopup;
//     headless ones are read off the screenshot, tests/e2e/menu_pixels.h)
//   ScreenWindow: geometry(), grab() (headless: cut from a 'screenshot'), activate(), close(), subwindow(rect),
//     waitGone() (headless: its program has ended),
//     movePointer(x, y), press(b, x, y), release(b), click(b, x, y), drag, scroll, x11(), wayland()
//   Backend::Wayland: a private sway, programs on WAYLAND_DISPLAY alone; allBackends() = x11, headless, wayland
//   Backend::Xwayland: the X11 paths against sway's Xwayland; x11Servers() = x11, xwayland
//     Sway& sway();  desk.wayland()
//
// Sway (sway.h): Sway(Sway::Options{.width, .height, .xwayland}); socketPath(); xDisplay();
//   command("[con_id=N] kill"); views(); waitForView(title); grab(rect); wtype({args}); pointer()
// WaylandWindow (wayland_window.h): id(), title(), geometry(), hasFocus(), activate(), close(), grab(), waitGone()
//
// Waiting --------------------------------------------------------------------
//   bool waitUntil(std::function<bool()> condition, Millis timeout = kDefaultTimeout,
//                  Millis poll = 10ms);
//
// XServer (xserver.h) ----------------------------------------------------------
//   XServer(); XServer(XServer::Options{.width, .height, .depth, .windowManager, .animateIconify});
//   std::string displayName();  Display* display();  bool hasWindowManager();
//   Rect screen();
//   std::optional<XWindow> findWindow(std::string_view title, Millis timeout);
//   std::optional<XWindow> waitForWindow(title, timeout);  // viewable + managed
//   std::vector<XWindow> windowsTitled(title);  std::optional<XWindow> focusedWindow();
//   void typeKey(std::string_view key, {modifier keys...});  // "a" "A" "+" "Escape" "F10"
//   void typeText(std::string_view text);                     //  "Page_Up" "Left" "space"
//   void keyDown(key); void keyUp(key);                       // hold keys or modifiers
//   void movePointer(rootX, rootY); void buttonDown(b); void buttonUp(b); Point pointer();
//   Image grabScreen();  void sync();  void stop();
//
// XWindow (xwindow.h) ----------------------------------------------------------
//   unsigned long id();  bool exists();  std::string title();  std::string iconTitle();
//   bool viewable();  int wmState();  /* 1 normal, 3 iconic */
//   std::vector<std::string> netWmState();  /* "_NET_WM_STATE_FULLSCREEN", ... */
//   std::optional<FrameExtents> frameExtents();  std::string windowClass();
//   std::optional<std::vector<unsigned long>> cardinalProperty(name);
//   std::optional<std::string> stringProperty(name);
//   Rect geometry();             // client area, root coordinates
//   std::vector<XWindow> children();  bool hasFocus();
//   bool waitViewable(timeout); bool waitUnviewable(timeout); bool waitGone(timeout);
//   bool activate(timeout);      // raise + focus via the WM, waits for the focus
//   void closeFromWindowManager();  // like the title-bar close button
//   void sendDeleteWindow();
//   void movePointer(x, y); void press(button, x, y); void release(button);
//   void click(button, x, y); void drag(button, Point from, Point to, int steps = 10);
//   void scroll(int clicks, x, y);  // > 0 up (button 4), < 0 down (button 5)
//   Image grab();                // client area; kept as the failure artifact
//
// Program (program.h) ------------------------------------------------------------
//   Program(const XServer&, std::string name, std::vector<std::string> args = {});
//   Program(const XServer&, std::string name, Program::Options);
//   Program(std::string name, Program::Options);         // no DISPLAY at all
//     Options: args, workDir, env {"NAME=VALUE"}, unsetEnv, stdoutTerminal (true)
//   bool writeStdin(std::string_view);  void closeStdin();
//   std::string stdoutText();  std::string stderrText();
//   std::vector<std::string> stdoutLines();  stderrLines();   // complete lines
//   size_t stdoutSize();  std::string stdoutSince(size_t mark);  (stderr too)
//   bool waitForStdout(std::string_view needle | predicate(const std::string&), timeout);
//   bool waitForStdoutAfter(size_t mark, needle, timeout);
//   bool waitForStderr(needle | predicate, timeout);  bool waitForOutput(needle, timeout);
//   std::optional<ExitStatus> waitForExit(timeout);   // output drained too
//   bool running();  void sendSignal(int);  ExitStatus stop();
//   ExitStatus: exitedWith(int code), killedBy(int signal); EXPECT_EQ(p.waitForExit(), exitedWith(0));
//   std::string binDirectory();  std::string sourceDirectory();
//
// Image (image.h) ------------------------------------------------------------------
//   struct Rgb {r, g, b};  bool near(Rgb, Rgb, int tolerance);
//   struct Rect {x, y, width, height};  struct Point {x, y};
//   int width(), height();  Rgb at(x, y);
//   int count(Rgb, int tolerance = 0, std::optional<Rect> region = {});
//   int countIf(std::function<bool(Rgb)>, std::optional<Rect> region = {});
//   Rgb dominant(region);  std::optional<Rect> boundingBox(predicate);  Image crop(Rect);
//   bool writePng(path);
//   int differingPixels(const Image&, const Image&, int tolerance = 0);
//
// VdevFifo (vdev_fifo.h): a -vdev FIFO in a temporary folder, removed at the end
//   VdevFifo dev; run("prog", {"-vdev", dev.path()}); dev.send("touch 0 down 10 10\n");
//   (each send opens, writes everything, closes; waits for the reader first)
//
// Failure artifacts (artifacts.h): a failing test leaves in <build>/test-artifacts/
//   <Suite>.<Test>.png (latest XWindow::grab), .screen.png (whole screen at
//   teardown), .<program>.stdout.txt / .stderr.txt, .xserver-log.txt; and the
//   tail of each program's output is printed. Add your own with
//   keepForFailure(image, "label") / keepTextForFailure(text, "label").

#include "artifacts.h"
#include "backend.h"
#include "desktop.h"
#include "fixture.h"
#include "image.h"
#include "process.h"
#include "program.h"
#include "vdev_fifo.h"
#include "wait.h"
#include "xserver.h"
#include "xwindow.h"
