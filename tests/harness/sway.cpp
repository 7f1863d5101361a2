#include "sway.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "blank_cursor_theme.h"
#include "process.h"
#include "scratch_dir.h"
#include "virtual_pointer.h"

namespace qw::test {

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command to its end; its exit status, or nullopt after `timeout`.
std::optional<ExitStatus> runToEnd(SpawnSpec spec, const std::string& logPath, Millis timeout) {
  const pid_t pid = logPath.empty() ? spawnProcess(spec) : spawnLogged(spec, logPath);
  std::optional<ExitStatus> status;
  if (waitUntil([&] { return (status = pollExit(pid)).has_value(); }, timeout, Millis{2})) return status;
  stopProcessGroup(pid, Millis{500});
  return std::nullopt;
}

// sway refuses to run as root: as root, the harness runs it as a user of its
// own, made on first use (CI starts on a clean machine).
struct RunAs {
  uid_t uid = uid_t(-1);
  gid_t gid = gid_t(-1);
};

RunAs swayUser() {
  if (geteuid() != 0) return {};
  if (!getpwnam(Sway::kUser)) {
    SpawnSpec add;
    // Not always on a root shell's PATH in CI.
    add.path = access("/usr/sbin/useradd", X_OK) == 0 ? "/usr/sbin/useradd" : "useradd";
    add.argv = {"useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                "--shell", "/usr/sbin/nologin", Sway::kUser};
    add.env = environmentWith({});
    runToEnd(add, "", Millis{30000});  // a parallel test may have made it first: look again
  }
  const passwd* pw = getpwnam(Sway::kUser);
  if (!pw) throw std::runtime_error(std::string("cannot make the user '") + Sway::kUser + "' to run sway as");
  return RunAs{pw->pw_uid, pw->pw_gid};
}

std::string currentUserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw ? pw->pw_name : "root";
}

// One request on sway's IPC socket ("i3-ipc", length, type, payload); the
// reply's payload, or nullopt when sway does not answer.
std::optional<std::string> ipcRequest(const std::string& socketPath, uint32_t type, const std::string& payload) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return close(fd), std::nullopt;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  auto io = [&](bool sending, char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = sending ? send(fd, data, size, MSG_NOSIGNAL) : recv(fd, data, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= size_t(n);
    }
    return true;
  };
  std::string request = "i3-ipc";
  const uint32_t header[2] = {uint32_t(payload.size()), type};
  request.append(reinterpret_cast<const char*>(header), sizeof header);
  request += payload;
  char reply[14];
  std::optional<std::string> body;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && io(true, request.data(), request.size()) &&
      io(false, reply, sizeof reply) && std::memcmp(reply, "i3-ipc", 6) == 0) {
    uint32_t length = 0;
    std::memcpy(&length, reply + 6, sizeof length);
    // A tree of a few test windows is small; anything huge is not sway.
    if (length <= (64u << 20)) {
      std::string text(length, '\0');
      if (io(false, text.data(), text.size())) body = std::move(text);
    }
  }
  close(fd);
  return body;
}

constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetTree = 4;

Rect rectOf(const nlohmann::json& r) {
  return Rect{r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)};
}

void collectViews(const nlohmann::json& node, std::vector<SwayView>& out) {
  if (!node.is_object()) return;
  if (node.contains("pid") && node["pid"].is_number()) {
    SwayView v;
    v.id = node.value("id", 0L);
    v.pid = node.value("pid", 0);
    if (node.contains("name") && node["name"].is_string()) v.title = node["name"];
    if (node.contains("app_id") && node["app_id"].is_string()) v.appId = node["app_id"];
    if (node.contains("window_properties") && node["window_properties"].is_object())
      v.xClass = node["window_properties"].value("class", "");
    if (node.contains("window") && node["window"].is_number_unsigned()) v.xWindow = node["window"];
    // The content sits at window_rect within the container (borders are off).
    const Rect outer = rectOf(node.value("rect", nlohmann::json::object()));
    const Rect inner = rectOf(node.value("window_rect", nlohmann::json::object()));
    v.rect = Rect{outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
    v.focused = node.value("focused", false);
    v.visible = node.value("visible", false);
    out.push_back(std::move(v));
  }
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children) && node[children].is_array())
      for (const auto& child : node[children]) collectViews(child, out);
}

}  // namespace

Sway::Sway(const Options& options) : options_(options) {
  try {
    start();
  } catch (...) {
    stop();
    throw;
  }
}

Sway::~Sway() { stop(); }

std::string Sway::cursorPath() const { return dir_ + "/cursors"; }

std::vector<std::string> Sway::clientEnv() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XCURSOR_PATH=" + cursorPath(), std::string("XCURSOR_THEME=") + kBlankCursorTheme};
}

void Sway::start() {
  const RunAs as = swayUser();
  dir_ = makeScratchDirectory("qw-sway-");
  if (as.uid != uid_t(-1) && chown(dir_.c_str(), as.uid, as.gid) != 0)
    throw std::runtime_error("chown " + dir_ + ": " + std::strerror(errno));
  chmod(dir_.c_str(), 0700);
  writeBlankCursorTheme(cursorPath());

  // Windows float, as on a stacking desktop. Untitled ones (game mode's) do
  // not: sway may apply the rule after a window's own full-screen request
  // and leave it floating at its first size.
  std::ofstream config(dir_ + "/config");
  config << "output HEADLESS-1 resolution " << options_.width << "x" << options_.height << " position 0 0\n"
         << "for_window [title=\".+\"] floating enable\n"
         << "default_border none\n"
         << "default_floating_border none\n"
         // Windows as small as programs make them (sway's own floor is 75x50).
         << "floating_minimum_size 1 x 1\n"
         << "focus_follows_mouse no\n"
         << "seat seat0 xcursor_theme " << kBlankCursorTheme << " 24\n"
         << "xwayland " << (options_.xwayland ? "enable" : "disable") << "\n";
  if (options_.xwayland) {
    // Xwayland's sockets go where every X server's do; on a clean machine
    // nobody may have made the folder yet, and sway's user cannot.
    std::error_code ec;
    fs::create_directories("/tmp/.X11-unix", ec);
    if (!ec && geteuid() == 0) chmod("/tmp/.X11-unix", 01777);
    // Run by sway, so with its DISPLAY, once Xwayland can be reached (it
    // starts on the first connection); the display file appears whole.
    std::ofstream ready(dir_ + "/xwayland-ready");
    ready << "#!/bin/sh\n"
          << "xhost +si:localuser:" << currentUserName() << " >\"$1/xhost.log\" 2>&1 &&\n"
          << "  printf '%s\\n' \"$DISPLAY\" >\"$1/xdisplay.new\" && mv \"$1/xdisplay.new\" \"$1/xdisplay\"\n";
    ready.close();
    config << "exec /bin/sh " << dir_ << "/xwayland-ready " << dir_ << "\n";
  }
  config.close();

  SpawnSpec spec;
  spec.path = "sway";
  spec.argv = {"sway", "-c", dir_ + "/config"};
  // Nothing of the caller's desktop: sway would nest in it.
  spec.env = {"PATH=/usr/bin:/bin", "HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "WLR_BACKENDS=headless",
              "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "XCURSOR_PATH=" + cursorPath(),
              std::string("XCURSOR_THEME=") + kBlankCursorTheme};
  spec.uid = as.uid;
  spec.gid = as.gid;
  pid_ = spawnLogged(spec, dir_ + "/log");

  std::optional<ExitStatus> ended;
  const bool up = waitUntil(
      [&] {
        if ((ended = pollExit(pid_))) return true;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir_, ec)) {
          const std::string name = entry.path().filename().string();
          if (!entry.is_socket(ec)) continue;
          if (name.rfind("wayland-", 0) == 0) socket_ = entry.path().string();
          if (name.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path().string();
        }
        return !socket_.empty() && !ipc_.empty() && ipcRequest(ipc_, kGetTree, "").has_value();
      },
      Millis{30000}, Millis{5});
  if (ended) {
    pid_ = -1;
    throw std::runtime_error("sway ended (" + ended->describe() + ") before it listened:\n" + logTail());
  }
  if (!up) throw std::runtime_error("sway did not listen within 30 s:\n" + logTail());

  pointer_ = std::make_unique<VirtualPointer>(socket_, options_.width, options_.height);
  // A keyboard plugged in for the whole run, as on a desktop: without one
  // the seat offers clients no keyboard until a wtype plugs its own in, and
  // that one's keys are gone before a client has bound it.
  keyboardPid_ = startWtype({"-s", "86400000"});

  if (options_.xwayland) {
    const std::string file = dir_ + "/xdisplay";
    if (!waitUntil([&] { return fs::exists(file) || pollExit(pid_).has_value(); }, Millis{30000}) || !fs::exists(file))
      throw std::runtime_error("Xwayland did not come up under sway:\n" + logTail() + readFile(dir_ + "/xhost.log"));
    std::istringstream(readFile(file)) >> xDisplay_;
    if (xDisplay_.empty() || xDisplay_[0] != ':') throw std::runtime_error("sway gave no X display: '" + xDisplay_ + "'");
  }
}

std::string Sway::logTail() const {
  const std::string text = readFile(dir_ + "/log");
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

void Sway::stop() {
  pointer_.reset();
  if (keyboardPid_ > 0) stopProcessGroup(keyboardPid_, Millis{200}), keyboardPid_ = -1;
  if (pid_ > 0) stopProcessGroup(pid_), pid_ = -1;
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    dir_.clear();
  }
}

bool Sway::command(const std::string& text, std::string* error) const {
  const auto reply = ipcRequest(ipc_, kRunCommand, text);
  if (!reply) {
    if (error) *error = "sway did not answer";
    return false;
  }
  const auto results = nlohmann::json::parse(*reply, nullptr, false);
  bool ok = results.is_array() && !results.empty();
  if (ok)
    for (const auto& r : results) ok = ok && r.value("success", false);
  if (!ok && error) *error = *reply;
  return ok;
}

std::string Sway::tree() const { return ipcRequest(ipc_, kGetTree, "").value_or(""); }

std::vector<SwayView> Sway::views() const {
  std::vector<SwayView> out;
  collectViews(nlohmann::json::parse(tree(), nullptr, false), out);
  return out;
}

std::optional<SwayView> Sway::view(long id) const {
  for (SwayView& v : views())
    if (v.id == id) return v;
  return std::nullopt;
}

std::optional<SwayView> Sway::waitForView(const std::string& title, pid_t pid, Millis timeout) const {
  std::optional<SwayView> found;
  waitUntil(
      [&] {
        for (SwayView& v : views())
          if (v.title == title && (pid <= 0 || v.pid == pid) && v.visible && !v.rect.empty()) {
            found = std::move(v);
            return true;
          }
        return false;
      },
      timeout, Millis{10});
  return found;
}

bool Sway::runTool(const std::string& tool, const std::vector<std::string>& args, Millis timeout,
                   std::string* error) const {
  const std::string logPath = dir_ + "/" + tool + ".log";
  SpawnSpec spec;
  spec.path = tool;
  spec.argv = {tool};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.env = environmentWith(clientEnv(), {"DISPLAY"});
  std::optional<ExitStatus> status;
  try {
    status = runToEnd(spec, logPath, timeout);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  const bool ok = status && *status == exitedWith(0);
  if (!ok && error)
    *error = tool + " " + (status ? status->describe() : std::string("did not end")) + ": " + readFile(logPath);
  return ok;
}

Image Sway::grab(std::optional<Rect> region) const {
  const std::string path = dir_ + "/grab-" + std::to_string(grabs_++) + ".png";
  std::vector<std::string> args;
  if (region) {
    const Rect r = region->intersect(output());
    if (r.empty()) return Image{};
    args = {"-g", std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                      std::to_string(r.height)};
  }
  args.push_back(path);
  Image image;
  if (runTool("grim", args, Millis{20000}, nullptr)) image = Image::readPng(path);
  unlink(path.c_str());
  return image;
}

bool Sway::wtype(const std::vector<std::string>& args, std::string* error, Millis timeout) const {
  return runTool("wtype", args, timeout, error);
}

pid_t Sway::startWtype(const std::vector<std::string>& args) const {
  SpawnSpec spec;
  spec.path = "wtype";
  spec.argv = {"wtype"};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.env = environmentWith(clientEnv(), {"DISPLAY"});
  return spawnProcess(spec);
}

}  // namespace qw::test
