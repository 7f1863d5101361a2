/*
 * Runs Xvfb and openbox as child processes with a scratch directory, or connects to a server that
 * is already running, and offers windows, input and screen grabs over one connection. The
 * constructor brings up the server first, because the window manager is probed through the open
 * connection. stop undoes whatever has been set up so far, so it serves the destructor and failed
 * starts alike. A pid above zero marks a child that still has to be stopped; the pid of one that
 * has ended is set back to -1.
 */
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "artifacts.h"
#include "process.h"
#include "scratch_dir.h"
#include "wm.h"
#include "xerrors.h"

namespace qw::test {

namespace {

// Only what the tests need: click-to-focus, new windows focused, no key or
// modifier-drag bindings that would swallow the input meant for a program,
// no animations, one desktop, program-given positions honoured.
constexpr const char* kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast>
    <underMouse>no</underMouse><raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor></placement>
  <theme>
    <name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
  </theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>3</dragThreshold><doubleClickTime>200</doubleClickTime><screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// A file that cannot be opened reads as empty, which lets logTail pass over a log that was not
// written.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The round with n = 0 uses up the newline that ends the text, so `lines` more are needed to find
// the start. With "a\nb\n" and lines = 1, the first round finds the newline at 3, the second the
// one at 1, and "b\n" is returned. A text with too few newlines comes back whole.
std::string tail(const std::string& text, size_t lines) {
  size_t pos = text.size();
  for (size_t n = 0; n <= lines && pos > 0; ++n) {
    size_t nl = text.rfind('\n', pos - 1);
    if (nl == std::string::npos) return text;
    if (n == lines) return text.substr(nl + 1);
    pos = nl;
  }
  return text.substr(pos);
}

}  // namespace

XServer::XServer() : XServer(Options{}) {}

XServer::XServer(const Options& options) : options_(options) {
  // A program that exits while the test writes to its stdin must not take the
  // test binary down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  installLenientErrorHandler();
  if (attached()) {
    attach();
    return;
  }
  tmpDir_ = makeScratchDirectory("qw-xserver-");
  try {
    startServer();
    if (options_.windowManager) startWindowManager();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the processes, connection and
    // directory made so far are released here before the error goes on.
    stop();
    throw;
  }
}

XServer::~XServer() { stop(); }

namespace {

bool displayInUse(int n) {
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") || std::filesystem::exists(socket))
    return true;
  // A server may listen on the abstract socket alone.
  std::ifstream unix("/proc/net/unix");
  std::string line;
  // The name is compared with the end of the line, its leading @ included. Display 10 is therefore
  // not mistaken for display 100, whose line ends in X100.
  while (std::getline(unix, line))
    if (line.size() > socket.size() && line.compare(line.size() - socket.size() - 1, std::string::npos, "@" + socket) == 0)
      return true;
  return false;
}

// The pid in the server's lock file: the proof that the display is ours.
pid_t lockOwner(int n) {
  // Without a readable lock file the pid stays 0, which matches no spawned server.
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = 0;
  lock >> pid;
  return pid_t(pid);
}

}  // namespace

void XServer::startServer() {
  // Numbers are tried from a random start so parallel tests rarely meet; the
  // server takes its lock file atomically and refuses a display in use, in
  // which case the next free number is tried.
  const std::string screen =
      std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x" + std::to_string(options_.depth);
  // Candidates stay within 100 to 899. The step of 13 shares no factor with 800, so the 40
  // attempts meet 40 different numbers; from 895 the next is 100 + (795 + 13) % 800 = 108.
  int candidate = 100 + int((unsigned(getpid()) * 7919u + unsigned(time(nullptr))) % 800u);
  std::string lastLog;
  for (int attempt = 0; attempt < 40; ++attempt, candidate = 100 + (candidate - 100 + 13) % 800) {
    // A number in use costs one of the attempts as well.
    if (displayInUse(candidate)) continue;
    number_ = candidate;
    SpawnSpec spec;
    spec.path = "Xvfb";
    spec.argv = {"Xvfb", displayName(), "-nolisten", "tcp", "-noreset", "+iglx", "-screen", "0", screen,
                 "+extension", "XTEST", "+extension", "RANDR", "+extension", "GLX"};
    spec.env = environmentWith({}, {"DISPLAY"});
    serverPid_ = spawnLogged(spec, tmpDir_ + "/xvfb.log");

    std::optional<ExitStatus> ended;
    const std::string name = displayName();
    waitUntil(
        [&] {
          if ((ended = pollExit(serverPid_))) return true;
          // The lock is checked before connecting. If another server won the race for this number,
          // its lock names a different pid, and XOpenDisplay must not join that server by mistake.
          if (lockOwner(number_) != serverPid_) return false;
          dpy_ = XOpenDisplay(name.c_str());
          return dpy_ != nullptr;
        },
        Millis{30000}, Millis{5});
    if (dpy_) break;
    lastLog = logTail();
    // A server that still runs but does not answer is no clash over the number, so it is stopped
    // and reported instead of trying the next one. It has had 30 seconds by now.
    if (!ended) {
      stopProcessGroup(serverPid_);
      serverPid_ = -1;
      throw std::runtime_error("Xvfb on " + name + " did not accept connections:\n" + lastLog);
    }
    serverPid_ = -1;  // lost the race for this number: try another
  }
  if (!dpy_) throw std::runtime_error("could not start Xvfb on any display number:\n" + lastLog);
  int eventBase, errorBase, major, minor;
  // The harness's keys, buttons and pointer moves go through XTEST, so a server without it is
  // refused at the start. The constructor's catch block then stops Xvfb.
  if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor))
    throw std::runtime_error("Xvfb on " + displayName() + " has no XTEST extension");
}

void XServer::attach() {
  const std::string& name = options_.attachTo;
  // Accepts a colon followed by digits alone: \":1\" passes, while \":\", \":1.0\" and \"host:1\"
  // do not. displayName rebuilds the name from the number, so a host or screen part would be lost.
  if (name.size() < 2 || name[0] != ':' || name.find_first_not_of("0123456789", 1) != std::string::npos)
    throw std::runtime_error("not a local X display: '" + name + "'");
  number_ = std::stoi(name.substr(1));
  dpy_ = XOpenDisplay(name.c_str());
  if (!dpy_) throw std::runtime_error("cannot connect to the X server on " + name);
  // The requested size and depth give way to the server's real ones, so screen() describes what is
  // there.
  options_.width = DisplayWidth(dpy_, DefaultScreen(dpy_));
  options_.height = DisplayHeight(dpy_, DefaultScreen(dpy_));
  options_.depth = DefaultDepth(dpy_, DefaultScreen(dpy_));
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
    // attach runs outside the constructor's try block, so it has to close its connection itself.
    stop();
    throw std::runtime_error("the X server on " + name + " has no XTEST extension");
  }
}

void XServer::startWindowManager() {
  const std::string config = tmpDir_ + "/rc.xml";
  std::string text = kOpenboxConfig;
  if (options_.animateIconify) {
    const std::string off = "<animateIconify>no</animateIconify>";
    // The searched text must match the element in kOpenboxConfig exactly. If find returned npos,
    // replace would throw std::out_of_range, so the two strings have to be changed together.
    text.replace(text.find(off), off.size(), "<animateIconify>yes</animateIconify>");
  }
  // The temporary stream is closed at the end of this statement, so the configuration is complete
  // on disk before openbox is started.
  std::ofstream(config) << text;
  std::filesystem::create_directories(tmpDir_ + "/config");
  std::filesystem::create_directories(tmpDir_ + "/cache");
  SpawnSpec spec;
  spec.path = "openbox";
  spec.argv = {"openbox", "--sm-disable", "--config-file", config};
  // Configuration and cache directories inside the scratch directory keep the user's own openbox
  // settings out of the test.
  spec.env = environmentWith({"DISPLAY=" + displayName(), "XDG_CONFIG_HOME=" + tmpDir_ + "/config",
                              "XDG_CACHE_HOME=" + tmpDir_ + "/cache"},
                             {"SESSION_MANAGER", "DESKTOP_STARTUP_ID"});
  wmPid_ = spawnLogged(spec, tmpDir_ + "/openbox.log");

  // The pid is polled along with the window manager's signs, so an openbox that ends at once is
  // reported without waiting out the 20 seconds.
  if (!waitForWindowManager(dpy_, Millis{20000}, [&] { return !pollExit(wmPid_).has_value(); })) {
    const bool died = pollExit(wmPid_).has_value();
    // An openbox that has ended needs no stopping, so its pid is forgotten before the
    // constructor's catch block calls stop.
    if (died) wmPid_ = -1;
    throw std::runtime_error(std::string("openbox ") + (died ? "ended" : "is not managing windows") + " on " +
                             displayName() + ":\n" + logTail());
  }
}

std::string XServer::logTail() const {
  std::string out;
  for (const char* name : {"xvfb.log", "openbox.log"}) {
    std::string text = readFile(tmpDir_ + "/" + name);
    if (!text.empty()) out += std::string("--- ") + name + "\n" + tail(text, 30);
  }
  return out;
}

// The order matters. Picture and logs are taken while the server and the scratch directory still
// exist, and the connection is closed before the server is killed, because Xlib by default ends
// the process when a connection breaks. Each step clears its member, so a second call finds
// nothing to do.
void XServer::stop() {
  // An attached server's screen is its owner's to keep (a compositor's
  // picture shows more than the X root does).
  if (dpy_ && currentTestFailed() && !attached()) {
    keepForFailure(grabScreen(), "screen");
    std::string logs = logTail();
    if (!logs.empty()) keepTextForFailure(logs, "xserver-log");
  }
  if (dpy_) {
    // Must come before the close: a later connection may be given the same address and would
    // otherwise inherit key codes bound on another server.
    forgetDisplay(dpy_);
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
  }
  if (wmPid_ > 0) stopProcessGroup(wmPid_), wmPid_ = -1;
  if (serverPid_ > 0) stopProcessGroup(serverPid_), serverPid_ = -1;
  if (!tmpDir_.empty()) {
    std::error_code ec;
    // With the error_code overload a failed removal does not throw, which matters because the
    // destructor comes through here.
    std::filesystem::remove_all(tmpDir_, ec);
    tmpDir_.clear();
  }
}

// Existence is enough here; the window may still be unmapped or unmanaged. With several matches
// the first in tree order is returned, and after the timeout nullopt.
std::optional<XWindow> XServer::findWindow(std::string_view title, Millis timeout) const {
  std::optional<XWindow> found;
  waitUntil(
      [&] {
        auto all = windowsTitled(title);
        if (!all.empty()) found = all.front();
        return found.has_value();
      },
      timeout);
  return found;
}

std::optional<XWindow> XServer::waitForWindow(std::string_view title, Millis timeout) const {
  std::optional<XWindow> found;
  waitUntil(
      [&] {
        // Every window with the title is tried on each poll, so a hidden one does not mask a ready
        // one of the same name.
        for (const XWindow& w : windowsTitled(title)) {
          if (!w.viewable()) continue;
          // 1 is NormalState. An iconified window, or one the window manager has not yet taken on,
          // is passed over.
          if (hasWindowManager() && w.wmState() != 1) continue;
          if (wmPid_ > 0 && !w.frameExtents()) continue;  // sway's X window manager sets none
          found = w;
          return true;
        }
        return false;
      },
      timeout);
  return found;
}

std::vector<XWindow> XServer::windowsTitled(std::string_view title) const {
  return qw::test::windowsTitled(dpy_, title);
}

std::optional<XWindow> XServer::focusedWindow() const {
  ErrorTrap trap(dpy_);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  std::optional<XWindow> titled;
  const Window root = DefaultRootWindow(dpy_);
  // Climbs from the focused window towards the root. Each titled ancestor replaces the one before,
  // so the last one found, the top-most, is returned. A focus of None or PointerRoot names no
  // window and gives nullopt.
  for (Window w = focus; w && w != PointerRoot && w != root;) {
    XWindow candidate(dpy_, w);
    if (!candidate.title().empty()) titled = candidate;
    Window r = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    // If a window vanishes during the climb, the best answer so far stands.
    if (!XQueryTree(dpy_, w, &r, &parent, &kids, &n)) break;
    if (kids) XFree(kids);
    w = parent;
  }
  return titled;
}

void XServer::typeKey(std::string_view key, std::initializer_list<std::string_view> modifiers) const {
  // The qualified name reaches the free function of xwindow.h; inside the class the plain name
  // would find this member instead.
  qw::test::typeKey(dpy_, key, modifiers);
}
void XServer::typeText(std::string_view text) const { qw::test::typeText(dpy_, text); }
void XServer::keyDown(std::string_view key) const { qw::test::keyDown(dpy_, key); }
void XServer::keyUp(std::string_view key) const { qw::test::keyUp(dpy_, key); }
void XServer::movePointer(int rootX, int rootY) const { movePointerTo(dpy_, rootX, rootY); }
void XServer::buttonDown(int button) const { qw::test::buttonDown(dpy_, button); }
void XServer::buttonUp(int button) const { qw::test::buttonUp(dpy_, button); }
Point XServer::pointer() const { return pointerPosition(dpy_); }
Image XServer::grabScreen() const { return qw::test::grabScreen(dpy_); }
void XServer::sync() const { syncDisplay(dpy_); }

}  // namespace qw::test
