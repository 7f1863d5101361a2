#pragma once
// A private Wayland desktop for one test or benchmark: sway running headless
// (pixman rendering, one output, every window floating and borderless) as an
// unprivileged user of its own with a runtime folder of its own, optionally
// with Xwayland. Free of GoogleTest, so benchmarks can start one too.
//
// Programs connect with WAYLAND_DISPLAY set to socketPath(); under Xwayland
// X clients use xDisplay(), to which root has been granted access. Windows
// are looked up in sway's tree through its IPC socket, pictures come from
// grim, keys from wtype, and the pointer is a virtual pointer of the
// harness's own (virtual_pointer.h), plugged in for the whole run.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "wait.h"

namespace qw::test {

class VirtualPointer;

// A window in sway's tree.
struct SwayView {
  long id = 0;          // con_id
  pid_t pid = 0;
  std::string title;    // "name"
  std::string appId;    // native clients
  std::string xClass;   // Xwayland clients
  unsigned long xWindow = 0;  // Xwayland clients: the X window
  Rect rect;            // client area, output coordinates
  bool focused = false;
  bool visible = false;
};

class Sway {
 public:
  struct Options {
    int width = 1280;
    int height = 1024;
    bool xwayland = false;
  };
  static constexpr const char* kUser = "qwsway";

  explicit Sway(const Options& options);  // throws std::runtime_error when it cannot start
  Sway() : Sway(Options{}) {}
  ~Sway();
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  const std::string& socketPath() const { return socket_; }  // for WAYLAND_DISPLAY
  const std::string& xDisplay() const { return xDisplay_; }   // ":N" under Xwayland, else ""
  pid_t pid() const { return pid_; }
  Rect output() const { return Rect{0, 0, options_.width, options_.height}; }
  // The environment a client of this desktop gets on top of the caller's:
  // its socket, and the cursor theme sway uses too, whose arrows are clear
  // (blank_cursor_theme.h), so that grim's pictures hold no cursor.
  std::vector<std::string> clientEnv() const;

  // IPC: a command ("[con_id=5] kill"), true when sway ran it.
  bool command(const std::string& text, std::string* error = nullptr) const;
  std::string tree() const;  // get_tree's JSON; "" when sway does not answer
  std::vector<SwayView> views() const;
  std::optional<SwayView> view(long id) const;
  // A visible window titled `title` (and, when pid > 0, of that process).
  std::optional<SwayView> waitForView(const std::string& title, pid_t pid = 0, Millis timeout = kDefaultTimeout) const;

  // The output's pixels, or the part `region` of it; empty when grim fails.
  Image grab(std::optional<Rect> region = {}) const;

  // Runs wtype with these arguments; false (with `error` filled) when it
  // does not end well within `timeout`.
  bool wtype(const std::vector<std::string>& args, std::string* error = nullptr,
             Millis timeout = Millis{10000}) const;
  // Starts wtype without waiting, for keys held until stopWtype.
  pid_t startWtype(const std::vector<std::string>& args) const;

  VirtualPointer& pointer() const { return *pointer_; }

  std::string logTail() const;
  void stop();  // idempotent; the destructor does it otherwise

 private:
  void start();
  std::string cursorPath() const;
  bool runTool(const std::string& tool, const std::vector<std::string>& args, Millis timeout,
               std::string* error) const;

  Options options_;
  std::string dir_;
  std::string socket_;
  std::string ipc_;
  std::string xDisplay_;
  pid_t pid_ = -1;
  pid_t keyboardPid_ = -1;  // a wtype that only waits
  std::unique_ptr<VirtualPointer> pointer_;
  mutable int grabs_ = 0;
};

}  // namespace qw::test
