#include "desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "artifacts.h"
#include "gestures.h"
#include "us_keyboard.h"
#include "wayland_keys.h"
#include "virtual_pointer.h"

#include <X11/Xlib.h>  // after the test framework, whose names its macros would clash with

namespace qw::test {

namespace {

// The one table of what differs. Under headless the screen is the
// program's own, drawn on request from its stream.
const BackendDifferences kX11{.grabWhileBusy = true, .cascade = 0,  // the window manager places windows
                              .activateFocuses = true, .placesTopLevels = true, .warpsPointer = true};
const BackendDifferences kHeadless{.grabWhileBusy = false, .cascade = 32, .activateFocuses = false,
                                   .placesTopLevels = true, .warpsPointer = true, .grabsWithAnyStream = false};
// The compositor keeps showing the last frame; it alone places top-level
// windows (sway: floating, centred) and no client may move the pointer.
// A headless output draws the pointer into its pictures; the test desktop's
// cursor theme is blank, but the tests still keep the pointer off what they
// compare, so a theme that shows through does no harm.
const BackendDifferences kWayland{.grabWhileBusy = true, .cascade = 0, .activateFocuses = true,
                                  .placesTopLevels = false, .warpsPointer = false, .pointerInPictures = true,
                                  .startsIconic = false};
// sway's X window manager centres new windows too, and shows one that asks
// to start iconic; XWarpPointer moves Xwayland's pointer only while it is
// over an X window.
const BackendDifferences kXwayland{.grabWhileBusy = true, .cascade = 0, .activateFocuses = true,
                                   .placesTopLevels = false, .warpsPointer = true, .startsIconic = false};

// A stream key name for one key of the test's names ("a", "A", "+", "Escape"),
// and whether Shift must be held for it, as on a US keyboard.
struct StreamKey {
  std::string name;
  bool shift = false;
};

StreamKey streamKey(std::string_view key) {
  if (key.size() != 1) return {std::string(key)};
  const char c = key[0];
  if (c == ' ') return {"space"};
  if (c == '#') return {"numbersign", true};  // '#' would start a comment
  return {std::string(key), shiftedOnUsKeyboard(c)};
}

std::string keyLines(std::string_view key, bool press) {
  StreamKey k = streamKey(key);
  const std::string line = std::string("key ") + (press ? "press " : "release ") + k.name + "\n";
  if (!k.shift) return line;
  return press ? "key press Shift_L\n" + line : line + "key release Shift_L\n";
}

}  // namespace

const BackendDifferences& differencesOf(Backend backend) {
  switch (backend) {
    case Backend::X11: return kX11;
    case Backend::Headless: return kHeadless;
    case Backend::Wayland: return kWayland;
    case Backend::Xwayland: return kXwayland;
  }
  return kX11;
}

Rect unplaced(int width, int height, int n) {
  const int at = n * kHeadless.cascade;
  return Rect{at, at, width, height};
}

struct Desktop::Run {
  std::unique_ptr<VdevFifo> fifo;  // made for the program, unless it has a stream already
  std::string stream;              // where its input goes
  std::string exitShot;            // QUILLWIN_SCREENSHOT
  int linesWritten = 0;
  std::unique_ptr<Program> program;
};

Desktop::Desktop(Backend backend) : backend_(backend) {
  switch (backend) {
    case Backend::X11: x_.emplace(); return;
    case Backend::Wayland: sway_.emplace(); return;
    case Backend::Xwayland:
      sway_.emplace(Sway::Options{.xwayland = true});
      x_.emplace(XServer::Options{.attachTo = sway_->xDisplay()});
      return;
    case Backend::Headless: break;
  }
  char pattern[] = "/tmp/qw_headless.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  dir_ = pattern;
}

Desktop::~Desktop() {
  heldKeys_.reset();
  if (sway_ && currentTestFailed()) {
    keepForFailure(sway_->grab(), "screen");
    keepTextForFailure(sway_->logTail(), "sway-log");
  }
  for (auto& r : runs_) {
    const std::string name = r->program->name();
    r->program.reset();  // a headless one writes its screen as it goes
    if (!r->exitShot.empty()) {
      if (currentTestFailed()) {
        Image screen = Image::readPng(r->exitShot);
        if (!screen.empty()) keepForFailure(screen, name + ".screen");
      }
      unlink(r->exitShot.c_str());
    }
  }
  runs_.clear();
  if (!dir_.empty()) rmdir(dir_.c_str());
}

XServer& Desktop::x11() {
  if (!x_) throw std::logic_error("no X server on the " + backendName(backend_) + " backend");
  return *x_;
}

Sway& Desktop::sway() {
  if (!sway_) throw std::logic_error("no compositor on the " + backendName(backend_) + " backend");
  return *sway_;
}

Program& Desktop::run(std::string name, Program::Options options) {
  auto r = std::make_unique<Run>();
  if (sway_) {
    // As on a Wayland desktop: the toolkit picks its backend by itself.
    for (auto& e : sway_->clientEnv()) options.env.push_back(e);
    options.unsetEnv.push_back("QUILLWIN_BACKEND");
  }
  if (x_) {
    r->program = std::make_unique<Program>(*x_, std::move(name), std::move(options));
  } else if (wayland()) {
    r->program = std::make_unique<Program>(std::move(name), std::move(options));
  } else {
    auto given = std::find(options.args.begin(), options.args.end(), "-vdev");
    if (given != options.args.end() && given + 1 != options.args.end()) {
      r->stream = *(given + 1);
    } else {
      r->fifo = std::make_unique<VdevFifo>();
      r->stream = r->fifo->path();
      // Last: a program may look at its first arguments before glutInit.
      options.args.insert(options.args.end(), {"-vdev", r->stream});
    }
    r->exitShot = dir_ + "/exit-" + std::to_string(runs_.size()) + ".png";
    options.env.push_back("QUILLWIN_BACKEND=headless");
    options.env.push_back("QUILLWIN_SCREENSHOT=" + r->exitShot);
    // Whole-screen pictures on request, whatever the caller's environment says.
    options.unsetEnv.insert(options.unsetEnv.end(),
                            {"WAYLAND_DISPLAY", "QUILLWIN_SCREENSHOT_CROP", "QUILLWIN_SCREENSHOT_AFTER_MS"});
    r->program = std::make_unique<Program>(std::move(name), std::move(options));
  }
  runs_.push_back(std::move(r));
  return *runs_.back()->program;
}

std::optional<ScreenWindow> Desktop::waitForWindow(std::string_view title, Rect headlessPlace, int headlessNumber,
                                                   Millis timeout) {
  if (x_) {
    std::optional<XWindow> w = x_->waitForWindow(title, timeout);
    if (!w) return std::nullopt;
    return ScreenWindow(*this, std::move(w), Rect{}, 0);
  }
  if (wayland()) {
    std::optional<SwayView> v = sway_->waitForView(std::string(title), 0, timeout);
    if (!v) return std::nullopt;
    return ScreenWindow(*this, WaylandWindow(*sway_, v->id));
  }
  // The stream is opened at start-up, before any window.
  if (runs_.empty()) return std::nullopt;
  const std::string& stream = runs_.back()->stream;
  bool reading = waitUntil(
      [&] {
        int fd = open(stream.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
        return fd >= 0;
      },
      timeout);
  if (!reading) return std::nullopt;
  ScreenWindow window(*this, std::nullopt, headlessPlace, headlessNumber);
  window.program_ = runs_.back()->program.get();
  return window;
}

bool Desktop::send(const std::string& lines) {
  if (runs_.empty()) {
    ADD_FAILURE() << "no program to send input to";
    return false;
  }
  runs_.back()->linesWritten += int(std::count(lines.begin(), lines.end(), '\n'));
  return sendToFifo(runs_.back()->stream, lines);
}

int Desktop::streamLinesWritten() const { return runs_.empty() ? 0 : runs_.back()->linesWritten; }

Image Desktop::screenshot() {
  const std::string path = dir_ + "/shot-" + std::to_string(shots_++) + ".png";
  if (!send("screenshot " + path + "\n")) return Image{};
  struct stat st{};
  if (!waitUntil([&] { return stat(path.c_str(), &st) == 0; })) {
    ADD_FAILURE() << "the program wrote no screenshot at " << path;
    return Image{};
  }
  // The screenshot is renamed into place when complete.
  Image screen = Image::readPng(path);
  unlink(path.c_str());
  if (screen.empty()) ADD_FAILURE() << "the screenshot at " << path << " cannot be read";
  return screen;
}

Image Desktop::grabRegion(Rect region) {
  if (wayland()) return sway_->grab(region);
  Image screen = screenshot();
  return screen.empty() ? screen : screen.crop(region);
}

void Desktop::wtype(const std::vector<std::string>& args) {
  std::string error;
  if (!sway_->wtype(args, &error)) ADD_FAILURE() << "keys not typed: " << error;
}

void Desktop::typeKey(std::string_view key, std::initializer_list<std::string_view> modifiers) {
  if (x_) return x_->typeKey(key, modifiers);
  if (wayland()) return wtype(wtypeStroke(key, modifiers));
  std::string lines;
  for (auto m : modifiers) lines += keyLines(m, true);
  lines += keyLines(key, true) + keyLines(key, false);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) lines += keyLines(*it, false);
  send(lines);
}

void Desktop::typeText(std::string_view text) {
  if (x_) return x_->typeText(text);
  if (wayland()) return wtype(wtypeText(text));
  std::string lines;
  for (char c : text) {
    std::string_view key(&c, 1);
    lines += keyLines(key, true) + keyLines(key, false);
  }
  send(lines);
}

void Desktop::keyDown(std::string_view key) {
  if (x_) return x_->keyDown(key);
  if (wayland()) {
    if (!heldKeys_) heldKeys_ = std::make_unique<VirtualKeyboard>(sway_->socketPath());
    return heldKeys_->press(key);
  }
  send(keyLines(key, true));
}

void Desktop::keyUp(std::string_view key) {
  if (x_) return x_->keyUp(key);
  if (wayland()) {
    if (!heldKeys_ || !heldKeys_->release(key)) ADD_FAILURE() << "key " << key << " is not held";
    return;
  }
  send(keyLines(key, false));
}

void Desktop::movePointer(int screenX, int screenY) {
  if (x_) return x_->movePointer(screenX, screenY);
  if (wayland()) return sway_->pointer().moveTo(screenX, screenY);
  send("pointer move " + std::to_string(screenX) + " " + std::to_string(screenY) + "\n");
}

void Desktop::buttonDown(int button) {
  if (x_) return x_->buttonDown(button);
  if (wayland()) return sway_->pointer().button(button, true);
  send("pointer button " + std::to_string(button) + " press\n");
}

void Desktop::buttonUp(int button) {
  if (x_) return x_->buttonUp(button);
  if (wayland()) return sway_->pointer().button(button, false);
  send("pointer button " + std::to_string(button) + " release\n");
}

Image Desktop::grabScreen() {
  // Under Xwayland too: X's root holds none of what the compositor shows.
  if (sway_) return sway_->grab();
  return x_ ? x_->grabScreen() : screenshot();
}

Rect ScreenWindow::geometry() const {
  if (xwindow_) return xwindow_->geometry();
  return wlwindow_ ? wlwindow_->geometry() : place_;
}

Image ScreenWindow::grab() const {
  if (xwindow_) return xwindow_->grab();
  if (wlwindow_) return wlwindow_->grab();
  Image image = desktop_->grabRegion(place_);
  keepForFailure(image);
  return image;
}

bool ScreenWindow::activate() const {
  if (xwindow_) return xwindow_->activate();
  return wlwindow_ ? wlwindow_->activate() : true;
}

void ScreenWindow::close() const {
  // sway's X window manager takes no _NET_CLOSE_WINDOW: its own close asks
  // the X client with WM_DELETE_WINDOW.
  if (xwindow_ && desktop_->sway_) {
    for (const SwayView& v : desktop_->sway_->views())
      if (v.xWindow == xwindow_->id()) return WaylandWindow(*desktop_->sway_, v.id).close();
    ADD_FAILURE() << "no window " << xwindow_->id() << " in sway's tree";
    return;
  }
  if (xwindow_) return xwindow_->closeFromWindowManager();
  if (wlwindow_) return wlwindow_->close();
  desktop_->send("window close " + std::to_string(number_) + "\n");
}

bool ScreenWindow::waitGone(Millis timeout) const {
  if (xwindow_) return xwindow_->waitGone(timeout);
  if (wlwindow_) return wlwindow_->waitGone(timeout);
  return program_ && waitUntil([&] { return !program_->running(); }, timeout);
}

bool ScreenWindow::resizeFromOutside(int width, int height) const {
  if (xwindow_ && desktop_->x_) {
    XResizeWindow(desktop_->x_->display(), xwindow_->id(), width, height);
    desktop_->x_->sync();
    return true;
  }
  return wlwindow_ && wlwindow_->resize(width, height);
}

std::optional<ScreenWindow> ScreenWindow::subwindow(Rect place, Millis timeout) const {
  const Rect at{geometry().x + place.x, geometry().y + place.y, place.width, place.height};
  if (!xwindow_) return ScreenWindow(*desktop_, std::nullopt, at, 0);
  std::optional<XWindow> found;
  waitUntil(
      [&] {
        for (const XWindow& c : xwindow_->children())
          if (c.geometry() == at) found = c;
        return found.has_value();
      },
      timeout);
  if (!found) return std::nullopt;
  return ScreenWindow(*desktop_, std::move(found), Rect{}, 0);
}

void ScreenWindow::movePointer(int x, int y) const {
  if (xwindow_) return xwindow_->movePointer(x, y);
  const Rect at = geometry();
  desktop_->movePointer(at.x + x, at.y + y);
}

void ScreenWindow::press(int button, int x, int y) const {
  if (xwindow_) return xwindow_->press(button, x, y);
  movePointer(x, y);
  desktop_->buttonDown(button);
}

void ScreenWindow::release(int button) const {
  if (xwindow_) return xwindow_->release(button);
  desktop_->buttonUp(button);
}

void ScreenWindow::click(int button, int x, int y) const { clickOn(*this, button, x, y); }

void ScreenWindow::drag(int button, Point from, Point to, int steps) const { dragOn(*this, button, from, to, steps); }

void ScreenWindow::scroll(int clicks, int x, int y) const {
  movePointer(x, y);
  const int button = clicks > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(clicks); ++i) {
    desktop_->buttonDown(button);
    desktop_->buttonUp(button);
  }
}

}  // namespace qw::test
