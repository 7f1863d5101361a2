#pragma once
// A private X server for one test: Xvfb on a display number of its own, with
// openbox managing the windows, torn down (process groups killed and reaped)
// when the object goes. Each test owning its own server keeps `ctest -j` safe.

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "wait.h"
#include "xwindow.h"

namespace qw::test {

class XServer {
 public:
  struct Options {
    int width = 1280;
    int height = 1024;
    int depth = 24;
    bool windowManager = true;  // openbox; false: a bare server
    bool animateIconify = false;  // openbox shrinks and grows frames on iconify and restore
    // A server someone else runs and manages (Xwayland under sway): only
    // connected to; the size comes from the server, nothing is started.
    std::string attachTo;
  };

  XServer();  // throws std::runtime_error when the server or the WM cannot start
  explicit XServer(const Options& options);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  int displayNumber() const { return number_; }
  std::string displayName() const { return ":" + std::to_string(number_); }  // for DISPLAY
  Display* display() const { return dpy_; }  // the harness's own connection
  bool hasWindowManager() const { return wmPid_ > 0 || attached(); }
  bool attached() const { return !options_.attachTo.empty(); }
  pid_t serverPid() const { return serverPid_; }
  pid_t windowManagerPid() const { return wmPid_; }
  Rect screen() const { return Rect{0, 0, options_.width, options_.height}; }

  // A window titled exactly `title`, once it exists.
  std::optional<XWindow> findWindow(std::string_view title, Millis timeout = kDefaultTimeout) const;
  // Exists, is viewable and, with a window manager, has been managed
  // (WM_STATE normal, frame extents set): its position and size are final.
  std::optional<XWindow> waitForWindow(std::string_view title, Millis timeout = kDefaultTimeout) const;
  std::vector<XWindow> windowsTitled(std::string_view title) const;
  std::optional<XWindow> focusedWindow() const;  // top-most titled ancestor of the focus

  // Input (see xwindow.h for key names).
  void typeKey(std::string_view key, std::initializer_list<std::string_view> modifiers = {}) const;
  void typeText(std::string_view text) const;
  void keyDown(std::string_view key) const;
  void keyUp(std::string_view key) const;
  void movePointer(int rootX, int rootY) const;
  void buttonDown(int button) const;
  void buttonUp(int button) const;
  Point pointer() const;

  Image grabScreen() const;
  void sync() const;

  // Tears down now (the destructor does it otherwise). Idempotent.
  void stop();

 private:
  void startServer();
  void attach();
  void startWindowManager();
  std::string logTail() const;

  Options options_;
  std::string tmpDir_;
  int number_ = -1;
  pid_t serverPid_ = -1;
  pid_t wmPid_ = -1;
  Display* dpy_ = nullptr;
};

}  // namespace qw::test
