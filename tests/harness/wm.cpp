/*
 * Decides in three stages whether a window manager can be relied on: it has announced itself, it
 * has managed a probe window, and it has dropped that probe from its client list. The stages share
 * one deadline, except that the last gets at least a second. Property reads run under an
 * ErrorTrap, since a window may vanish between two requests.
 */
#include "wm.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <optional>

#include "xerrors.h"

namespace qw::test {

namespace {

// Gives a value only for a property holding one window id. Xlib delivers format 32 items as
// unsigned long whatever the width of long, hence the cast.
std::optional<unsigned long> windowProperty(Display* dpy, Window w, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ErrorTrap trap(dpy);
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, XA_WINDOW, &type, &format, &items,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  if (type == XA_WINDOW && format == 32 && items == 1) value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

// An absent property, another type and a failed request all come back as an empty vector. At most
// 4096 items are read.
std::vector<unsigned long> longs(Display* dpy, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  ErrorTrap trap(dpy);
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, type, &actual, &format, &items,
                         &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + items);
  if (data) XFree(data);
  return out;
}

bool published(Display* dpy) {
  const Window root = DefaultRootWindow(dpy);
  auto check = windowProperty(dpy, root, "_NET_SUPPORTING_WM_CHECK");
  if (!check || !*check) return false;
  // The window named by the root must name itself too. A property left on the root by a window
  // manager that has ended fails here, as its check window went with it.
  auto self = windowProperty(dpy, Window(*check), "_NET_SUPPORTING_WM_CHECK");
  return self && *self == *check && !longs(dpy, root, "_NET_SUPPORTED", XA_ATOM).empty();
}

}  // namespace

bool waitForWindowManager(Display* dpy, Millis timeout, const std::function<bool()>& alive) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Clamped at zero, so a stage that starts after the deadline does not get a negative timeout.
  auto remaining = [&] {
    return std::chrono::duration_cast<Millis>(std::max(deadline - std::chrono::steady_clock::now(),
                                                       std::chrono::steady_clock::duration::zero()));
  };
  bool gone = false;
  // Latches: after `alive` has once said false, gone stays true and `alive` is not asked again.
  // The polls return true in that case to end early, so gone must be checked after each of them.
  auto stillAlive = [&] { return !(gone = gone || (alive && !alive())); };
  if (!waitUntil([&] { return !stillAlive() || published(dpy); }, remaining(), Millis{5}) || gone) return false;

  // Published is not yet serving: requests that reach the WM while it is
  // still starting can sit unread in its queue until some later event wakes
  // it. So map a probe window and nudge the WM with root property changes
  // until it has managed the probe, then take the probe away again.
  const Window root = DefaultRootWindow(dpy);
  const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XStoreName(dpy, probe, "qw-harness-probe");
  XMapWindow(dpy, probe);
  XSync(dpy, False);
  const Atom ping = XInternAtom(dpy, "_QW_HARNESS_PING", False);
  const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
  bool serving = waitUntil(
      [&] {
        if (!stillAlive()) return true;
        // WM_STATE is written by the window manager, and 1 is NormalState. Together with a
        // viewable probe it shows that the map request was really handled.
        auto state = longs(dpy, probe, "WM_STATE", wmState);
        XWindowAttributes attrs{};
        if (!state.empty() && state[0] == 1 && XGetWindowAttributes(dpy, probe, &attrs) &&
            attrs.map_state == IsViewable)
          return true;
        long value = 0;
        // The value carries no meaning. Replacing a property sends PropertyNotify even when the
        // data is unchanged, and that event is the nudge.
        XChangeProperty(dpy, root, ping, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value),
                        1);
        XSync(dpy, False);
        return false;
      },
      remaining(), Millis{10});
  XDeleteProperty(dpy, root, ping);
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  if (!serving || gone) return false;
  // Gone from the WM's client list too: no stale focus or stacking entry left.
  return waitUntil(
      [&] {
        for (unsigned long w : longs(dpy, root, "_NET_CLIENT_LIST", XA_WINDOW))
          if (w == probe) return false;
        // Also reached when the list is empty or absent.
        return true;
      },
      std::max(remaining(), Millis{1000}), Millis{5});
}

}  // namespace qw::test
