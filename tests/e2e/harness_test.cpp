// The harness itself: servers start and stop cleanly and in parallel, XTest
// input arrives as a person's would, windows are found and measured, pixels
// read back, and programs run with a terminal stdout and piped stdin/stderr.
// The windows here are made by the test with raw Xlib, so these tests do not
// depend on the toolkit.

#include "harness.h"

// After the harness: Xlib's macros (None, Bool, Status) would break GoogleTest.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

using namespace qw::test;
namespace fs = std::filesystem;

namespace {

// A plain Xlib window on its own connection, standing in for a program.
class RawWindow {
 public:
  // Only the connection can fail by throwing, and then there is nothing to close. The constructor
  // returns without waiting for the window to appear, so a test that needs it on screen calls
  // waitForWindow first.
  RawWindow(const XServer& x, const char* title, int px, int py, int width, int height, unsigned long background)
      : dpy_(XOpenDisplay(x.displayName().c_str())) {
    if (!dpy_) throw std::runtime_error("client cannot connect");
    win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), px, py, unsigned(width), unsigned(height), 0, 0,
                               background);
    XStoreName(dpy_, win_, title);
    XSizeHints hints{};
    // The US flags say that the user chose the position and size, which window managers respect
    // more readily than a program's own wish; the geometry tests rely on the window landing where
    // they asked.
    hints.flags = USPosition | USSize;
    hints.x = px, hints.y = py, hints.width = width, hints.height = height;
    XSetWMNormalHints(dpy_, win_, &hints);
    // With this protocol registered, a close request comes as a ClientMessage that the test can
    // read. Without it, a window manager may simply cut the connection.
    Atom del = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy_, win_, &del, 1);
    // The mask is set before mapping, so the first Expose and focus events cannot be missed.
    XSelectInput(dpy_, win_,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     StructureNotifyMask | FocusChangeMask | ExposureMask);
    XMapWindow(dpy_, win_);
    // Xlib buffers requests, and a test may look for the window through another connection before
    // it reads any event here; unflushed, the window would not exist yet.
    XFlush(dpy_);
  }
  ~RawWindow() { XCloseDisplay(dpy_); }

  Display* dpy() const { return dpy_; }
  Window id() const { return win_; }

  // The next event of `type` that satisfies `match`; other events are dropped.
  std::optional<XEvent> next(int type, const std::function<bool(const XEvent&)>& match = {},
                             Millis timeout = kDefaultTimeout) {
    std::optional<XEvent> found;
    waitUntil(
        [&] {
          // XNextEvent blocks on an empty queue, so XPending guards it and the timeout stays in
          // force. XPending also flushes requests still buffered.
          while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            // Keys bound to spare codes change the mapping on the way: take
            // the change in, or the lookup of the key that follows fails.
            if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
            // Reading stops at the first match and later events stay queued for the next call.
            // Calls must therefore follow the order of arrival: asking for a release first would
            // throw away its press.
            if (ev.type == type && (!match || match(ev))) {
              found = ev;
              return true;
            }
          }
          return false;
        },
        timeout, Millis{2});
    return found;
  }

  // XSync waits until the server has carried out the drawing, so a grab over another connection
  // sees it. Nothing repaints the rectangle if the window is exposed again later.
  void fill(int x, int y, int w, int h, unsigned long pixel) {
    GC gc = XCreateGC(dpy_, win_, 0, nullptr);
    XSetForeground(dpy_, gc, pixel);
    XFillRectangle(dpy_, win_, gc, x, y, unsigned(w), unsigned(h));
    XFreeGC(dpy_, gc);
    XSync(dpy_, False);
  }

 private:
  Display* dpy_;
  Window win_ = 0;
};

// Ended: no such process, or a zombie nobody has reaped yet (an orphan's
// reaper may be slow, or absent in a container).
bool processGone(pid_t pid) {
  // Signal 0 delivers nothing and only tests for the process. An error other than ESRCH, such as
  // EPERM, means that it still exists.
  if (kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, comm, state;
  stat >> pidField >> comm >> state;
  return state == "Z";
}

// Gives an empty image when the file cannot be opened or decoded, so callers notice a failure by
// the width being 0.
Image readPng(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return Image{};
  // The format is set between the two libpng calls: the first fills in the file's own format, the
  // second converts to the one asked for. Here that is three bytes a pixel, which the buffer size
  // and the indexing below depend on.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return Image{};
  Image out(int(img.width), int(img.height));
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      // Rows are packed without padding. In an image 160 wide, pixel 5,2 starts at byte (2 * 160 +
      // 5) * 3 = 975.
      const uint8_t* p = &buf[(size_t(y) * img.width + x) * 3];
      out.set(x, y, Rgb{p[0], p[1], p[2]});
    }
  return out;
}

}  // namespace

TEST(XServerHarness, StartsWithWindowManagerAndLeavesNothingBehind) {
  std::optional<XServer> x;
  x.emplace();
  ASSERT_TRUE(x->hasWindowManager());
  const std::string name = x->displayName();
  // The process ids and the lock path are taken while the server runs, to be checked once it has
  // stopped.
  const pid_t server = x->serverPid(), wm = x->windowManagerPid();
  const std::string lock = "/tmp/.X" + std::to_string(x->displayNumber()) + "-lock";
  EXPECT_TRUE(fs::exists(lock));

  Display* client = XOpenDisplay(name.c_str());
  ASSERT_NE(client, nullptr);
  // True means look up only: the answer is None unless some client has already created the atom,
  // so this test cannot create it by asking.
  Atom check = XInternAtom(client, "_NET_SUPPORTING_WM_CHECK", True);
  EXPECT_NE(check, None);
  EXPECT_EQ(DisplayWidth(client, 0), 1280);
  EXPECT_EQ(DisplayHeight(client, 0), 1024);
  // Closed before the server stops, because Xlib's default handler ends the whole process when a
  // connection breaks.
  XCloseDisplay(client);

  x->stop();
  EXPECT_TRUE(processGone(server));
  EXPECT_TRUE(processGone(wm));
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(XOpenDisplay(name.c_str()), nullptr);
}

TEST(XServerHarness, ParallelServersAreIndependent) {
  XServer a;
  XServer b(XServer::Options{.width = 640, .height = 480, .windowManager = false});
  EXPECT_NE(a.displayNumber(), b.displayNumber());
  EXPECT_FALSE(b.hasWindowManager());
  EXPECT_EQ(DisplayWidth(b.display(), 0), 640);
  RawWindow w(a, "only on a", 10, 10, 50, 50, 0);
  EXPECT_TRUE(a.findWindow("only on a").has_value());
  // The window is expected to be absent, so the whole wait is spent each run; 200 ms keeps it
  // short.
  EXPECT_FALSE(b.findWindow("only on a", Millis{200}).has_value());
}

TEST(XServerHarness, FindsManagedWindowAndItsClientGeometry) {
  XServer x;
  RawWindow raw(x, "probe window", 100, 150, 200, 120, 0xff0000);
  auto w = x.waitForWindow("probe window");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->id(), raw.id());
  EXPECT_EQ(w->title(), "probe window");
  // 1 is NormalState in ICCCM: shown, not iconified or withdrawn.
  EXPECT_EQ(w->wmState(), 1);
  auto frame = w->frameExtents();
  ASSERT_TRUE(frame.has_value());
  EXPECT_GT(frame->top, 0) << "openbox draws a title bar";
  // Default (north-west) gravity: the frame goes where the client asked, the
  // client area sits inside it.
  EXPECT_EQ(w->geometry(), (Rect{100 + int(frame->left), 150 + int(frame->top), 200, 120}));
  EXPECT_TRUE(w->hasFocus()) << "new windows get the focus";
  EXPECT_FALSE(x.findWindow("no such window", Millis{100}).has_value());
}

TEST(XServerHarness, TypedKeysArriveWithTheRightKeysymAndShift) {
  XServer x;
  RawWindow raw(x, "keys", 50, 50, 100, 100, 0);
  auto w = x.waitForWindow("keys");
  // Key events go to the focused window, so it must be active before anything is typed.
  ASSERT_TRUE(w && w->activate());
  struct Case {
    const char* key;
    KeySym expected;
    bool shift;
  };
  const Case cases[] = {
      {"a", XK_a, false},          {"A", XK_A, true},           {"+", XK_plus, true},
      {"plus", XK_plus, true},     {"minus", XK_minus, false},  {"Escape", XK_Escape, false},
      {"F10", XK_F10, false},      {"Page_Up", XK_Page_Up, false}, {"Left", XK_Left, false},
      {"space", XK_space, false},  {"\n", XK_Return, false},    {"question", XK_question, true},
      {"ydiaeresis", XK_ydiaeresis, false},  // not in the keymap: bound to a spare key code
  };
  // The Shift added for shifted symbols arrives as events of its own.
  auto notModifier = [](const XEvent& e) {
    // Index 0 is the key's unshifted symbol, whatever modifiers are held. The cast is there
    // because Xlib takes a non-const pointer.
    return !IsModifierKey(XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0));
  };
  for (const Case& c : cases) {
    x.typeKey(c.key);
    auto press = raw.next(KeyPress, notModifier);
    auto release = raw.next(KeyRelease, notModifier);
    ASSERT_TRUE(press && release) << c.key;
    KeySym ks = NoSymbol;
    char text[8];
    // Unlike XLookupKeysym with index 0, this applies the event's Shift state, so the key of "A"
    // gives XK_A and not XK_a.
    XLookupString(&press->xkey, text, sizeof text, &ks, nullptr);
    EXPECT_EQ(ks, c.expected) << "key " << c.key;
    EXPECT_EQ((press->xkey.state & ShiftMask) != 0, c.shift) << "key " << c.key;
    EXPECT_EQ(press->xkey.keycode, release->xkey.keycode) << "key " << c.key;
  }

  x.typeKey("q", {"Control_L", "Alt_L"});
  auto chord = raw.next(KeyPress, [&](const XEvent& e) { return XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_q; });
  ASSERT_TRUE(chord);
  EXPECT_TRUE(chord->xkey.state & ControlMask);
  EXPECT_TRUE(chord->xkey.state & Mod1Mask);

  // Shift is held by separate calls here, so the state seen with "b" comes from keyDown and not
  // from typeKey. The match is still on XK_b, as index 0 ignores Shift.
  x.keyDown("Shift_L");
  x.typeKey("b");
  x.keyUp("Shift_L");
  auto held = raw.next(KeyPress, [&](const XEvent& e) { return XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_b; });
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->xkey.state & ShiftMask);

  EXPECT_THROW(x.typeKey("NoSuchKeyName"), std::invalid_argument);
}

TEST(XServerHarness, PointerInputArrivesAtWindowCoordinates) {
  XServer x;
  RawWindow raw(x, "pointer", 200, 100, 300, 200, 0);
  auto w = x.waitForWindow("pointer");
  ASSERT_TRUE(w);

  w->click(3, 10, 20);
  auto press = raw.next(ButtonPress);
  auto release = raw.next(ButtonRelease);
  ASSERT_TRUE(press && release);
  EXPECT_EQ(press->xbutton.button, 3u);
  EXPECT_EQ((Point{press->xbutton.x, press->xbutton.y}), (Point{10, 20}));
  // The pointer is reported in screen coordinates, so the window's origin is added to the 10,20 of
  // the click.
  EXPECT_EQ(x.pointer(), (Point{w->geometry().x + 10, w->geometry().y + 20}));

  // X reports wheel turns as button presses, 4 for up and 5 for down; -2 must give two presses of
  // button 5.
  w->scroll(-2, 50, 50);
  for (int i = 0; i < 2; ++i) {
    auto wheel = raw.next(ButtonPress);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->xbutton.button, 5u);
  }

  w->drag(1, {30, 30}, {130, 80}, 5);
  auto start = raw.next(ButtonPress);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->xbutton.button, 1u);
  // Motion on the way is dropped until the event at the end point, whose state shows the button
  // still held.
  auto end = raw.next(MotionNotify, [](const XEvent& e) { return e.xmotion.x == 130 && e.xmotion.y == 80; });
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->xmotion.state & Button1Mask);
  auto up = raw.next(ButtonRelease, [](const XEvent& e) { return e.xbutton.button == 1; });
  ASSERT_TRUE(up);
  EXPECT_EQ((Point{up->xbutton.x, up->xbutton.y}), (Point{130, 80}));
}

TEST(XServerHarness, GrabsReadBackWhatIsOnScreen) {
  XServer x;
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  RawWindow raw(x, "pixels", 40, 60, 160, 100, 0xff0000);
  auto w = x.waitForWindow("pixels");
  ASSERT_TRUE(w);
  // The first Expose tells that the window is visible; a grab before it could read what was there
  // earlier.
  ASSERT_TRUE(raw.next(Expose));

  const Image before = w->grab();
  ASSERT_EQ(before.width(), 160);
  ASSERT_EQ(before.height(), 100);
  EXPECT_EQ(before.count(red), 160 * 100);
  EXPECT_EQ(before.at(159, 99), red);

  raw.fill(10, 20, 30, 40, 0x0000ff);
  const Image after = w->grab();
  const Rect square{10, 20, 30, 40};
  EXPECT_EQ(after.count(blue, 0, square), 30 * 40);
  // The same 1200 pixels in the whole window as in the square: no blue fell outside it.
  EXPECT_EQ(after.count(blue), 30 * 40);
  EXPECT_EQ(after.boundingBox([&](Rgb c) { return c == blue; }), square);
  EXPECT_EQ(after.dominant(), red);
  EXPECT_EQ(differingPixels(before, after), 30 * 40);
  // Images of different sizes can be compared, and pixels only one of them has count as different:
  // the lower 50 rows of 160 give 8000.
  EXPECT_EQ(differingPixels(after, after.crop(Rect{0, 0, 160, 50})), 160 * 50);

  // The screen grab sees the same pixels at the window's place.
  const Rect g = w->geometry();
  EXPECT_EQ(differingPixels(x.grabScreen().crop(g), after), 0);

  // The process id keeps test processes running at the same time from overwriting each other's
  // file.
  const std::string path = artifactDirectory() + "/harness-selftest-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(after.writePng(path));
  const Image back = readPng(path);
  fs::remove(path);
  EXPECT_EQ(back.width(), 160);
  EXPECT_EQ(differingPixels(back, after), 0);
}

TEST(XServerHarness, WindowManagerActionsReachTheClient) {
  XServer x;
  RawWindow first(x, "first", 10, 10, 100, 100, 0);
  RawWindow second(x, "second", 300, 10, 100, 100, 0);
  auto a = x.waitForWindow("first");
  auto b = x.waitForWindow("second");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->activate());
  EXPECT_EQ(x.focusedWindow(), a);
  ASSERT_TRUE(b->activate());
  EXPECT_FALSE(a->hasFocus());

  // Atoms are numbered per server, not per connection, so this value can be compared with the one
  // in the message.
  const Atom del = XInternAtom(first.dpy(), "WM_DELETE_WINDOW", False);
  a->closeFromWindowManager();
  auto msg = first.next(ClientMessage);
  ASSERT_TRUE(msg);
  EXPECT_EQ(Atom(msg->xclient.data.l[0]), del);
}

TEST(ProgramHarness, TerminalStdoutPipedStdinAndStderr) {
  XServer x(XServer::Options{.windowManager = false});
  // The script stops twice, at read until a line comes and at cat until stdin closes, so the test
  // decides when each part of the output appears.
  const std::string script =
      "test -t 1 && echo 'stdout is a terminal'; test -t 2 || echo 'stderr is a pipe'; "
      "echo \"display=$DISPLAY\"; read line; echo \"got <$line>\"; echo oops >&2; pwd; "
      "cat >/dev/null; echo 'stdin closed'; exit 3";
  Program p(x, "/bin/sh", Program::Options{.args = {"-c", script}, .workDir = "/tmp"});
  ASSERT_TRUE(p.waitForStdout("display="));
  EXPECT_TRUE(p.running());
  EXPECT_TRUE(p.writeStdin("hello world\n"));
  ASSERT_TRUE(p.waitForStdout("got <hello world>"));
  ASSERT_TRUE(p.waitForStderr("oops"));
  // Taken before stdin closes, so the wait below looks only at output written after this point.
  const size_t mark = p.stdoutSize();
  p.closeStdin();
  EXPECT_TRUE(p.waitForStdoutAfter(mark, "stdin closed"));
  EXPECT_EQ(p.waitForExit(), exitedWith(3));
  // The typed line is not echoed, as stdin is a pipe, and lines end in a plain newline although
  // stdout is a terminal.
  EXPECT_EQ(p.stdoutText(), "stdout is a terminal\nstderr is a pipe\ndisplay=" + x.displayName() +
                                "\ngot <hello world>\n/tmp\nstdin closed\n");
  EXPECT_EQ(p.stderrLines(), std::vector<std::string>{"oops"});
}

TEST(ProgramHarness, ReportsSignalsAndStopsWhatItStarted) {
  Program sleeper("/bin/sh", Program::Options{.args = {"-c", "sleep 1000 & echo $!; wait"}});
  // Waits for the newline, since a partial read could give only the first digits of the process
  // id.
  ASSERT_TRUE(sleeper.waitForStdout([](const std::string& s) { return s.find('\n') != std::string::npos; }));
  const pid_t grandchild = std::stoi(sleeper.stdoutLines().at(0));
  EXPECT_FALSE(sleeper.waitForExit(Millis{100}).has_value());
  // SIGKILL cannot be caught, so the shell has no chance to end its child itself.
  sleeper.sendSignal(SIGKILL);
  EXPECT_EQ(sleeper.waitForExit(), killedBy(SIGKILL));
  // The shell's background child was in its process group: gone with it.
  EXPECT_TRUE(waitUntil([&] { return processGone(grandchild); }, Millis{5000}));

  // The shell's ${DISPLAY-unset} gives "unset" only when the variable is missing, not when it is
  // empty: a program started without a server gets no DISPLAY at all.
  Program env("/bin/sh", Program::Options{.args = {"-c", "echo \"[${DISPLAY-unset}] [$EXTRA]\""},
                                          .env = {"EXTRA=yes"}, .stdoutTerminal = false});
  EXPECT_EQ(env.waitForExit(), exitedWith(0));
  EXPECT_EQ(env.stdoutText(), "[unset] [yes]\n");

  // A program that cannot be started throws from the constructor, so it cannot be mistaken for one
  // that ran and failed.
  EXPECT_THROW(Program("no-such-program-here", Program::Options{}), std::runtime_error);
}
