/*
 * Creates uniquely named folders under /tmp, each recording its creator's pid, after clearing out
 * same-prefix folders whose recorded process no longer exists.
 */
#include "scratch_dir.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qw::test {

namespace {

void removeAbandoned(const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::ifstream owner(entry.path() / "owner");
    long pid = 0;
    if (!(owner >> pid) || pid <= 0) continue;  // still being set up, or not ours
    // Signal 0 only probes the pid. Success or EPERM means some process has it, so the folder
    // stays; ESRCH alone allows removal.
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

std::string makeScratchDirectory(const std::string& prefix) {
  removeAbandoned(prefix);
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  std::string dir = buf.data();
  std::ofstream(dir + "/owner") << getpid() << "\n";
  return dir;
}

}  // namespace qw::test
