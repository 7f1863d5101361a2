// qwshot: saves a screenshot of an X display as PNG, optionally after waiting
// for a program's window to appear and draw. Used by `./quill run` and
// `./quill gallery` on a private display.
//
// usage: qwshot [--display NAME] [--wait-wm SECONDS] [--wait-window SECONDS] [--pid PID]
//               [--wait-drawn SECONDS [--settle SECONDS]] [--crop] [--window TITLE] [OUTPUT.png]
//   --wait-wm      wait until a window manager runs and manages windows
//   --wait-window  wait until a top-level window is shown (managed by the window
//                  manager in normal state, or any titled viewable window); with
//                  --pid, a window of that process (its _NET_WM_PID)
//   --pid          the program: stop waiting as soon as it has ended
//   --wait-drawn   then wait, at most SECONDS, until the program's windows are
//                  drawn into (a Damage report), and --settle seconds more (default 1)
//   --crop         save only the smallest rectangle holding every top-level window
//                  of the process, frames included (needs --pid)
//   --window       save only the client area of the window titled TITLE
// exit status: 0 done, 1 X or file error, 2 usage, 3 no window (or window manager) appeared

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "image.h"
#include "wm.h"
#include "xerrors.h"

namespace {

bool hasProperty(Display* dpy, Window w, Atom property, long* first = nullptr) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) !=
      Success)
    return false;
  if (first && data && format == 32 && items > 0) *first = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return type != None;
}

bool viewable(Display* dpy, Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

std::vector<Window> childrenOf(Display* dpy, Window w) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, w, &root, &up, &kids, &n)) return {};
  std::vector<Window> children(kids, kids + n);
  if (kids) XFree(kids);
  return children;
}

// The viewable windows below `parent` that carry _NET_WM_PID = pid (the
// program's top-level client windows), in stacking order.
void findProgramWindows(Display* dpy, Window parent, long pid, std::vector<Window>& out) {
  static const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
  for (Window w : childrenOf(dpy, parent)) {
    if (!viewable(dpy, w)) continue;
    long owner = 0;
    if (hasProperty(dpy, w, netWmPid, &owner) && owner == pid) {
      out.push_back(w);
      continue;
    }
    findProgramWindows(dpy, w, pid, out);
  }
}

std::vector<Window> programWindows(Display* dpy, long pid) {
  std::vector<Window> found;
  findProgramWindows(dpy, DefaultRootWindow(dpy), pid, found);
  return found;
}

// The window-manager frame around a top-level client: its ancestor just below
// the root (the window itself when it is not reparented).
Window frameOf(Display* dpy, Window w) {
  for (;;) {
    Window root = 0, up = 0, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &up, &kids, &n)) return w;
    if (kids) XFree(kids);
    if (up == root || up == 0) return w;
    w = up;
  }
}

// Smallest rectangle of the screen holding every frame of the program's windows.
qw::test::Rect programArea(Display* dpy, const std::vector<Window>& windows) {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  for (Window w : windows) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, frameOf(dpy, w), &a)) continue;
    x0 = std::min(x0, a.x);
    y0 = std::min(y0, a.y);
    x1 = std::max(x1, a.x + a.width + 2 * a.border_width);
    y1 = std::max(y1, a.y + a.height + 2 * a.border_width);
  }
  if (x1 <= x0 || y1 <= y0) return {};
  return qw::test::Rect{x0, y0, x1 - x0, y1 - y0};
}

void collectTree(Display* dpy, Window w, std::vector<Window>& out) {
  out.push_back(w);
  for (Window child : childrenOf(dpy, w)) collectTree(dpy, child, out);
}

// Waits until something draws into the program's windows (or their
// subwindows), at most `limit`; false when nothing did.
bool waitDrawn(Display* dpy, const std::vector<Window>& windows, std::chrono::duration<double> limit) {
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(dpy, &eventBase, &errorBase)) return false;
  int major = 1, minor = 1;
  XDamageQueryVersion(dpy, &major, &minor);
  std::vector<Window> tree;
  for (Window w : windows) collectTree(dpy, w, tree);
  std::vector<Damage> damages;
  for (Window w : tree) damages.push_back(XDamageCreate(dpy, w, XDamageReportNonEmpty));
  XSync(dpy, False);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool drawn = false;
  while (!drawn) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == eventBase + XDamageNotify) drawn = true;
    }
    if (drawn) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&pfd, 1, int(std::min<long>(left.count(), 100)));
  }
  for (Damage d : damages) XDamageDestroy(dpy, d);
  XSync(dpy, False);
  return drawn;
}

// Depth-first search for a shown top-level window, or the one titled `title`.
Window findShown(Display* dpy, Window parent, const std::string& title) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, parent, &root, &up, &kids, &n)) return 0;
  std::vector<Window> children(kids, kids + n);
  if (kids) XFree(kids);
  const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
  for (Window w : children) {
    if (!viewable(dpy, w)) continue;
    char* name = nullptr;
    bool titled = XFetchName(dpy, w, &name) && name;
    bool match = titled && (title.empty() || title == name);
    if (name) XFree(name);
    long state = 0;
    if (match && (!title.empty() || !hasProperty(dpy, w, wmState) || (hasProperty(dpy, w, wmState, &state) && state == 1)))
      return w;
    if (Window found = findShown(dpy, w, title)) return found;
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: qwshot [--display NAME] [--wait-wm SECONDS] [--wait-window SECONDS] [--pid PID]\n"
               "              [--wait-drawn SECONDS [--settle SECONDS]] [--crop] [--window TITLE] [OUTPUT.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string displayName, title, output;
  double waitSeconds = -1, wmSeconds = -1, drawnSeconds = -1, settleSeconds = 1;
  long pid = 0;
  bool crop = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--display" && (v = value())) displayName = v;
    else if (arg == "--wait-window" && (v = value())) waitSeconds = std::atof(v);
    else if (arg == "--wait-wm" && (v = value())) wmSeconds = std::atof(v);
    else if (arg == "--pid" && (v = value())) pid = std::atol(v);
    else if (arg == "--window" && (v = value())) title = v;
    else if (arg == "--wait-drawn" && (v = value())) drawnSeconds = std::atof(v);
    else if (arg == "--settle" && (v = value())) settleSeconds = std::atof(v);
    else if (arg == "--crop") crop = true;
    else if (!arg.empty() && arg[0] != '-' && output.empty()) output = arg;
    else return usage();
  }
  if (output.empty() && waitSeconds < 0 && wmSeconds < 0) return usage();
  if ((crop || drawnSeconds >= 0) && pid <= 0) return usage();

  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) {
    std::fprintf(stderr, "qwshot: cannot open display '%s'\n", XDisplayName(displayName.c_str()));
    return 1;
  }
  qw::test::installLenientErrorHandler();  // windows may vanish while being looked at
  const Window root = DefaultRootWindow(dpy);

  if (wmSeconds >= 0 && !qw::test::waitForWindowManager(dpy, qw::test::Millis(long(wmSeconds * 1000)))) {
    XCloseDisplay(dpy);
    return 3;
  }

  if (waitSeconds >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    auto shown = [&] { return pid > 0 && title.empty() ? !programWindows(dpy, pid).empty() : findShown(dpy, root, title) != 0; };
    while (!shown()) {
      if ((pid > 0 && kill(pid_t(pid), 0) != 0) || std::chrono::steady_clock::now() >= deadline) {
        XCloseDisplay(dpy);
        return 3;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  if (drawnSeconds >= 0) {
    waitDrawn(dpy, programWindows(dpy, pid), std::chrono::duration<double>(drawnSeconds));
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(settleSeconds, 0.0)));
  }

  int status = 0;
  if (!output.empty()) {
    qw::test::Image image;
    if (crop) {
      qw::test::Rect area = programArea(dpy, programWindows(dpy, pid));
      if (!area.empty()) image = qw::test::grabScreen(dpy).crop(area);
    } else if (title.empty()) {
      image = qw::test::grabScreen(dpy);
    } else if (Window w = findShown(dpy, root, title)) {
      image = qw::test::grabWindow(dpy, w);
    }
    if (image.empty()) {
      std::fprintf(stderr, "qwshot: nothing to save%s%s\n", title.empty() ? "" : " for window ", title.c_str());
      status = title.empty() && !crop ? 1 : 3;
    } else if (!image.writePng(output)) {
      std::fprintf(stderr, "qwshot: cannot write %s\n", output.c_str());
      status = 1;
    }
  }
  XCloseDisplay(dpy);
  return status;
}
