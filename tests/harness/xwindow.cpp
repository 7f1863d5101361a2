/*
 * Reads and steers windows over a plain Xlib connection: properties and the window tree tell their
 * state, client messages speak to the window manager or the client, and XTEST supplies keys,
 * buttons and pointer moves. Window queries run under an ErrorTrap, so a window that has gone
 * gives an empty answer. Input functions sync before they return, which puts the events at the
 * server but does not wait for a client to handle them. Key codes bound for missing keysyms are
 * remembered per connection until forgetDisplay drops them.
 */
#include "xwindow.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "artifacts.h"
#include "gestures.h"
#include "xerrors.h"

namespace qw::test {

namespace {

Atom atom(Display* dpy, std::string_view name) {
  return XInternAtom(dpy, std::string(name).c_str(), False);
}

// Raw bytes of a property; nullopt when absent.
std::optional<std::string> rawProperty(Display* dpy, Window w, Atom property, Atom* typeOut = nullptr,
                                       int* formatOut = nullptr, unsigned long* itemsOut = nullptr) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 4 MiB are read. Success with type None means
  // that the property does not exist; an existing empty one gives an empty string.
  if (XGetWindowProperty(dpy, w, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) != Success ||
      type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Xlib hands out format 32 items as an array of long. Where long has 8 bytes, four items fill 32
  // bytes, not 16.
  size_t unit = format == 32 ? sizeof(long) : format / 8;
  std::string bytes(reinterpret_cast<char*>(data), items * unit);
  XFree(data);
  if (typeOut) *typeOut = type;
  if (formatOut) *formatOut = format;
  if (itemsOut) *itemsOut = items;
  return bytes;
}

// The format is checked but not the type. An existing property may hold no items, so callers test
// the size before they index.
std::optional<std::vector<unsigned long>> longsProperty(Display* dpy, Window w, Atom property) {
  int format = 0;
  unsigned long items = 0;
  auto bytes = rawProperty(dpy, w, property, nullptr, &format, &items);
  if (!bytes || format != 32) return std::nullopt;
  std::vector<unsigned long> values(items);
  std::copy_n(reinterpret_cast<const unsigned long*>(bytes->data()), items, values.begin());
  return values;
}

// The fallback is read when the first property is absent, not when it is empty.
std::string titleOf(Display* dpy, Window w, const char* netName, Atom fallback) {
  if (auto name = rawProperty(dpy, w, atom(dpy, netName))) return *name;
  if (auto name = rawProperty(dpy, w, fallback)) return *name;
  return "";
}

bool hasTitle(Display* dpy, Window w) {
  return rawProperty(dpy, w, atom(dpy, "_NET_WM_NAME")).has_value() || rawProperty(dpy, w, XA_WM_NAME).has_value();
}

// Empty both for a window without children and for one that has gone, so a walk carries on when
// windows vanish under it.
std::vector<Window> childrenOf(Display* dpy, Window w) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(dpy, w, &root, &parent, &kids, &n)) {
    out.assign(kids, kids + n);
    if (kids) XFree(kids);
  }
  return out;
}

Window parentOf(Display* dpy, Window w) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
  if (kids) XFree(kids);
  return parent;
}

// Depth first, each window before its descendants. This order decides which of several equal
// titles comes first in windowsTitled.
void walk(Display* dpy, Window w, std::vector<Window>& out) {
  for (Window child : childrenOf(dpy, w)) {
    out.push_back(child);
    walk(dpy, child, out);
  }
}

bool windowManagerRunning(Display* dpy) {
  auto check = longsProperty(dpy, DefaultRootWindow(dpy), atom(dpy, "_NET_SUPPORTING_WM_CHECK"));
  return check && !check->empty() && (*check)[0] != 0;
}

// A client message holds at most five longs in format 32; those not given stay zero. The
// substructure masks on the root are how a window manager receives such requests.
void sendToRoot(Display* dpy, Window about, std::string_view type, std::initializer_list<long> data) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = about;
  ev.xclient.message_type = atom(dpy, type);
  ev.xclient.format = 32;
  int i = 0;
  for (long v : data) ev.xclient.data.l[i++] = v;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XSync(dpy, False);
}

// --- keyboard ---------------------------------------------------------------

struct Stroke {
  KeyCode code = 0;
  // Set when the keysym sits on the second level of its key, so Shift_L must be held around it.
  bool shift = false;
};

KeySym keysymFor(std::string_view key) {
  if (key.size() == 1) {
    // The cast keeps bytes above 127 positive: 0xE9 has to become keysym 0xE9, not a negative
    // number.
    unsigned char c = static_cast<unsigned char>(key[0]);
    switch (c) {
      case '\n': case '\r': return XK_Return;
      case '\t': return XK_Tab;
      case '\b': return XK_BackSpace;
      case 27: return XK_Escape;
      default:
        // Latin-1 keysyms are the characters themselves.
        if (c >= 0x20) return c;
    }
  }
  // Longer names go to Xlib. The empty string and control characters without a case above end here
  // too and throw.
  KeySym ks = XStringToKeysym(std::string(key).c_str());
  if (ks == NoSymbol) throw std::invalid_argument("unknown key name '" + std::string(key) + "'");
  return ks;
}

// Keysyms bound to spare key codes by this process, per connection.
std::map<std::pair<Display*, KeySym>, KeyCode>& boundSpares() {
  static std::map<std::pair<Display*, KeySym>, KeyCode> spares;
  return spares;
}

KeyCode bindSpareKeycode(Display* dpy, KeySym ks) {
  auto& spares = boundSpares();
  if (auto it = spares.find({dpy, ks}); it != spares.end()) return it->second;
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
  KeyCode spare = 0;
  // Searches from the highest code down for a key without any keysym. The map has perCode entries
  // for each code: with minCode 8 and perCode 7, those of code 10 start at index 14.
  for (int code = maxCode; code >= minCode && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
    bool taken = false;
    for (auto& [k, used] : spares) taken = taken || (k.first == dpy && used == code);
    if (empty && !taken) spare = KeyCode(code);
  }
  XFree(map);
  if (!spare) throw std::runtime_error("no spare key code to bind keysym " + std::to_string(ks));
  // The same keysym on both levels gives the same result whether or not Shift is held.
  KeySym one[2] = {ks, ks};
  XChangeKeyboardMapping(dpy, spare, 2, one, 1);
  // The server must have the new mapping before the first key event that uses it.
  XSync(dpy, False);
  spares[{dpy, ks}] = spare;
  return spare;
}

Stroke strokeFor(Display* dpy, std::string_view key) {
  KeySym ks = keysymFor(key);
  // Bindings made here are looked up first, so a press and its later release get the same code.
  if (auto it = boundSpares().find({dpy, ks}); it != boundSpares().end()) return Stroke{it->second, false};
  KeyCode code = XKeysymToKeycode(dpy, ks);
  if (code) {
    // Each level is compared because XKeysymToKeycode gives a code but not the level. On a US
    // layout 'a' is found on level 0 and 'A' on level 1 of the same key, the latter with Shift. A
    // keysym on neither level gets a spare key.
    if (XkbKeycodeToKeysym(dpy, code, 0, 0) == ks) return Stroke{code, false};
    if (XkbKeycodeToKeysym(dpy, code, 0, 1) == ks) return Stroke{code, true};
  }
  return Stroke{bindSpareKeycode(dpy, ks), false};
}

KeyCode shiftCode(Display* dpy) { return XKeysymToKeycode(dpy, XK_Shift_L); }

void fakeKey(Display* dpy, KeyCode code, bool down) {
  XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
}

}  // namespace

// --- XWindow ------------------------------------------------------------------

bool XWindow::exists() const {
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs{};
  return XGetWindowAttributes(dpy_, id_, &attrs) != 0 && !trap.caught();
}

std::string XWindow::title() const {
  ErrorTrap trap(dpy_);
  return titleOf(dpy_, id_, "_NET_WM_NAME", XA_WM_NAME);
}

std::string XWindow::iconTitle() const {
  ErrorTrap trap(dpy_);
  return titleOf(dpy_, id_, "_NET_WM_ICON_NAME", XA_WM_ICON_NAME);
}

bool XWindow::viewable() const {
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs{};
  return XGetWindowAttributes(dpy_, id_, &attrs) && attrs.map_state == IsViewable;
}

int XWindow::wmState() const {
  ErrorTrap trap(dpy_);
  auto values = longsProperty(dpy_, id_, atom(dpy_, "WM_STATE"));
  // -1 means no WM_STATE, as on a window that is not managed; the protocol's own values are 0, 1
  // and 3.
  if (!values || values->empty()) return -1;
  return int((*values)[0]);
}

std::vector<std::string> XWindow::netWmState() const {
  ErrorTrap trap(dpy_);
  std::vector<std::string> names;
  if (auto atoms = longsProperty(dpy_, id_, atom(dpy_, "_NET_WM_STATE")))
    for (unsigned long a : *atoms) {
      // Atom names are allocated by Xlib and have to be freed one by one; null stands for an atom
      // the server does not know.
      char* name = XGetAtomName(dpy_, Atom(a));
      if (name) names.emplace_back(name), XFree(name);
    }
  return names;
}

std::optional<FrameExtents> XWindow::frameExtents() const {
  ErrorTrap trap(dpy_);
  auto v = longsProperty(dpy_, id_, atom(dpy_, "_NET_FRAME_EXTENTS"));
  if (!v || v->size() < 4) return std::nullopt;
  // The four values are passed on in the property's order: left, right, top, bottom.
  return FrameExtents{long((*v)[0]), long((*v)[1]), long((*v)[2]), long((*v)[3])};
}

std::optional<std::vector<unsigned long>> XWindow::cardinalProperty(std::string_view name) const {
  ErrorTrap trap(dpy_);
  return longsProperty(dpy_, id_, atom(dpy_, name));
}

std::optional<std::string> XWindow::stringProperty(std::string_view name) const {
  ErrorTrap trap(dpy_);
  return rawProperty(dpy_, id_, atom(dpy_, name));
}

std::string XWindow::windowClass() const {
  ErrorTrap trap(dpy_);
  auto raw = rawProperty(dpy_, id_, XA_WM_CLASS);
  if (!raw) return "";
  // WM_CLASS holds two strings, each ended by a NUL. From \"xterm\\0XTerm\\0\", 12 bytes, the
  // instance takes 5 and the class starts at 6, giving \"xterm.XTerm\". If the second string is
  // absent, the result ends in the dot.
  std::string instance = raw->c_str();
  std::string klass = instance.size() + 1 < raw->size() ? std::string(raw->c_str() + instance.size() + 1) : "";
  return instance + "." + klass;
}

Rect XWindow::geometry() const {
  ErrorTrap trap(dpy_);
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(dpy_, id_, &attrs)) return Rect{};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which is a frame once a window manager
  // has reparented the window. Translating the window's own origin gives root coordinates.
  if (!XTranslateCoordinates(dpy_, id_, attrs.root, 0, 0, &x, &y, &child)) return Rect{};
  return Rect{x, y, attrs.width, attrs.height};
}

std::vector<XWindow> XWindow::children() const {
  ErrorTrap trap(dpy_);
  std::vector<XWindow> out;
  for (Window w : childrenOf(dpy_, id_)) out.emplace_back(dpy_, w);
  return out;
}

bool XWindow::hasFocus() const {
  ErrorTrap trap(dpy_);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  const Window root = DefaultRootWindow(dpy_);
  // Focus may sit on a descendant, as toolkits often do it, so the parents are climbed until this
  // window or the root is met. parentOf gives 0 for a window that has gone, which ends the loop.
  for (Window w = focus; w && w != PointerRoot && w != root; w = parentOf(dpy_, w))
    if (w == id_) return true;
  return false;
}

bool XWindow::waitViewable(Millis timeout) const {
  return waitUntil([&] { return viewable(); }, timeout);
}

bool XWindow::waitUnviewable(Millis timeout) const {
  return waitUntil([&] { return !viewable(); }, timeout);
}

bool XWindow::waitGone(Millis timeout) const {
  return waitUntil([&] { return !exists(); }, timeout);
}

// Each of the two ways gets half the timeout: with 4000 ms, the window manager has 2000 to give
// the focus, and the direct request has 2000 more. Without a window manager the first half is
// skipped.
bool XWindow::activate(Millis timeout) const {
  if (windowManagerRunning(dpy_)) {
    sendToRoot(dpy_, id_, "_NET_ACTIVE_WINDOW", {2 /* from a pager: always honoured */, CurrentTime, 0});
    if (waitUntil([&] { return hasFocus(); }, timeout / 2)) return true;
  }
  {
    // Focusing a window that is not viewable is a BadMatch; the trap lets it pass and the wait
    // below decides the result.
    ErrorTrap trap(dpy_);
    XRaiseWindow(dpy_, id_);
    XSetInputFocus(dpy_, id_, RevertToParent, CurrentTime);
    XSync(dpy_, False);
  }
  return waitUntil([&] { return hasFocus(); }, timeout / 2);
}

void XWindow::closeFromWindowManager() const {
  if (!windowManagerRunning(dpy_)) return sendDeleteWindow();
  // The 2 marks the request as coming from a pager, that is, as a direct action of the user.
  sendToRoot(dpy_, id_, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

void XWindow::sendDeleteWindow() const {
  ErrorTrap trap(dpy_);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = id_;
  ev.xclient.message_type = atom(dpy_, "WM_PROTOCOLS");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(atom(dpy_, "WM_DELETE_WINDOW"));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. It is a
  // request, and the client may keep the window open.
  XSendEvent(dpy_, id_, False, NoEventMask, &ev);
  XSync(dpy_, False);
}

void XWindow::movePointer(int x, int y) const {
  Rect g = geometry();
  // Geometry is read anew for each move, as the window may have moved. Point (5, 7) in a window at
  // (100, 50) becomes (105, 57) on the root.
  movePointerTo(dpy_, g.x + x, g.y + y);
}

void XWindow::press(int button, int x, int y) const {
  movePointer(x, y);
  buttonDown(dpy_, button);
}

void XWindow::release(int button) const { buttonUp(dpy_, button); }

void XWindow::click(int button, int x, int y) const { clickOn(*this, button, x, y); }

void XWindow::drag(int button, Point from, Point to, int steps) const { dragOn(*this, button, from, to, steps); }

void XWindow::scroll(int clicks, int x, int y) const {
  movePointer(x, y);
  // X reports the wheel as buttons, 4 for up and 5 for down. With clicks = -3, button 5 is pressed
  // and released three times; 0 just moves the pointer.
  int button = clicks > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(clicks); ++i) {
    buttonDown(dpy_, button);
    buttonUp(dpy_, button);
  }
}

Image XWindow::grab() const {
  Image image = grabWindow(dpy_, id_);
  keepForFailure(image);
  return image;
}

// --- searching ----------------------------------------------------------------

std::vector<XWindow> titledWindows(Display* dpy) {
  ErrorTrap trap(dpy);
  std::vector<Window> all;
  // The whole tree is walked, because a reparenting window manager puts client windows below its
  // frames, where they are no longer children of the root.
  walk(dpy, DefaultRootWindow(dpy), all);
  std::vector<XWindow> out;
  for (Window w : all)
    if (hasTitle(dpy, w)) out.emplace_back(dpy, w);
  return out;
}

std::vector<XWindow> windowsTitled(Display* dpy, std::string_view title) {
  std::vector<XWindow> out;
  for (const XWindow& w : titledWindows(dpy))
    if (w.title() == title) out.push_back(w);
  return out;
}

// --- input ----------------------------------------------------------------------

void typeKey(Display* dpy, std::string_view key, std::initializer_list<std::string_view> modifiers) {
  for (auto m : modifiers) keyDown(dpy, m);
  keyDown(dpy, key);
  keyUp(dpy, key);
  // Released in reverse, so the presses nest: Control, Shift and t go down in that order, then t,
  // Shift and Control come up.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) keyUp(dpy, *it);
}

void typeText(Display* dpy, std::string_view text) {
  // Goes byte by byte, so the text is taken as Latin-1 and each byte becomes one keystroke.
  for (char c : text) typeKey(dpy, std::string_view(&c, 1));
}

void keyDown(Display* dpy, std::string_view key) {
  Stroke s = strokeFor(dpy, key);
  // Shift goes down before the key and stays down until keyUp for the same key, so the two calls
  // belong together.
  if (s.shift) fakeKey(dpy, shiftCode(dpy), true);
  fakeKey(dpy, s.code, true);
  XSync(dpy, False);
}

void keyUp(Display* dpy, std::string_view key) {
  // The stroke is worked out again instead of being stored, which relies on the layout staying the
  // same between press and release.
  Stroke s = strokeFor(dpy, key);
  fakeKey(dpy, s.code, false);
  if (s.shift) fakeKey(dpy, shiftCode(dpy), false);
  XSync(dpy, False);
}

void movePointerTo(Display* dpy, int rootX, int rootY) {
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
  XSync(dpy, False);
}

void buttonDown(Display* dpy, int button) {
  XTestFakeButtonEvent(dpy, unsigned(button), True, CurrentTime);
  XSync(dpy, False);
}

void buttonUp(Display* dpy, int button) {
  XTestFakeButtonEvent(dpy, unsigned(button), False, CurrentTime);
  XSync(dpy, False);
}

Point pointerPosition(Display* dpy) {
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return Point{rx, ry};
}

void syncDisplay(Display* dpy) { XSync(dpy, False); }

void forgetDisplay(Display* dpy) {
  auto& spares = boundSpares();
  // erase returns the entry after the removed one, so the loop can drop entries as it goes. Those
  // of other connections stay.
  for (auto it = spares.begin(); it != spares.end();) it = it->first.first == dpy ? spares.erase(it) : std::next(it);
}

}  // namespace qw::test
