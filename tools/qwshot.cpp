// qwshot: saves a screenshot of an X display as PNG, optionally after waiting
// for a program's window to appear. Used by `./quill run` on a private display.
//
// usage: qwshot [--display NAME] [--wait-wm SECONDS] [--wait-window SECONDS [--pid PID]]
//               [--window TITLE] [OUTPUT.png]
//   --wait-wm      wait until a window manager runs and manages windows
//   --wait-window  wait until a top-level window is shown (managed by the window
//                  manager in normal state, or any titled viewable window)
//   --pid          stop waiting as soon as this process has ended
//   --window       save only the client area of the window titled TITLE
// exit status: 0 done, 1 X or file error, 2 usage, 3 no window (or window manager) appeared

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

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
               "usage: qwshot [--display NAME] [--wait-wm SECONDS] [--wait-window SECONDS [--pid PID]]\n"
               "              [--window TITLE] [OUTPUT.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string displayName, title, output;
  double waitSeconds = -1, wmSeconds = -1;
  long pid = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--display" && (v = value())) displayName = v;
    else if (arg == "--wait-window" && (v = value())) waitSeconds = std::atof(v);
    else if (arg == "--wait-wm" && (v = value())) wmSeconds = std::atof(v);
    else if (arg == "--pid" && (v = value())) pid = std::atol(v);
    else if (arg == "--window" && (v = value())) title = v;
    else if (!arg.empty() && arg[0] != '-' && output.empty()) output = arg;
    else return usage();
  }
  if (output.empty() && waitSeconds < 0 && wmSeconds < 0) return usage();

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
    while (!findShown(dpy, root, title)) {
      if ((pid > 0 && kill(pid_t(pid), 0) != 0) || std::chrono::steady_clock::now() >= deadline) {
        XCloseDisplay(dpy);
        return 3;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  int status = 0;
  if (!output.empty()) {
    qw::test::Image image;
    if (title.empty()) {
      image = qw::test::grabScreen(dpy);
    } else if (Window w = findShown(dpy, root, title)) {
      image = qw::test::grabWindow(dpy, w);
    }
    if (image.empty()) {
      std::fprintf(stderr, "qwshot: nothing to save%s%s\n", title.empty() ? "" : " for window ", title.c_str());
      status = title.empty() ? 1 : 3;
    } else if (!image.writePng(output)) {
      std::fprintf(stderr, "qwshot: cannot write %s\n", output.c_str());
      status = 1;
    }
  }
  XCloseDisplay(dpy);
  return status;
}
