#pragma once
// Child processes of the harness: spawned into their own session (so a whole
// process group can be signalled), tied to the test process with a parent-death
// signal (a crashed or killed test binary leaves no strays), reaped on stop.

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "wait.h"

namespace qw::test {

// How a child ended: exited with a status code, or was killed by a signal.
struct ExitStatus {
  bool exited = false;  // true: `code` is valid; false: `signal` is
  int code = -1;
  int signal = 0;

  static ExitStatus fromWaitStatus(int status);
  std::string describe() const;  // "exit status 1", "signal 11 (Segmentation fault)"
  bool operator==(const ExitStatus&) const = default;
};
ExitStatus exitedWith(int code);
ExitStatus killedBy(int signal);
std::ostream& operator<<(std::ostream&, const ExitStatus&);
void PrintTo(const ExitStatus&, std::ostream*);

struct SpawnSpec {
  std::string path;                // executable; looked up in PATH when it has no '/'
  std::vector<std::string> argv;   // argv[0] included
  std::vector<std::string> env;    // full environment, "NAME=VALUE"
  std::string workDir;             // empty: the test's working directory
  int stdinFd = -1;                // -1: /dev/null
  int stdoutFd = -1;
  int stderrFd = -1;
  std::vector<std::pair<int, int>> extraFds;  // {fd in parent, fd number in child}
  uid_t uid = uid_t(-1);           // run as this user (with gid): for servers that refuse root
  gid_t gid = gid_t(-1);
};

// Starts the child; throws std::runtime_error when it cannot be started
// (including a failed exec, reported synchronously through a close-on-exec pipe).
pid_t spawnProcess(const SpawnSpec& spec);
// The same with stdout and stderr going to a new file at `logPath`.
pid_t spawnLogged(SpawnSpec spec, const std::string& logPath);

// The current environment with `set` entries ("NAME=VALUE") overriding and
// `unset` names removed.
std::vector<std::string> environmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset = {});

// Non-blocking check. Once the child has ended: kills whatever is left in its
// process group, reaps it and returns how it ended.
std::optional<ExitStatus> pollExit(pid_t pid);

// Sends SIGTERM to the child's process group, waits up to `grace`, then SIGKILLs
// the group and reaps the child. Returns how it ended.
ExitStatus stopProcessGroup(pid_t pid, Millis grace = Millis{3000});

// Absolute path of an executable name looked up in PATH, or "" when absent.
std::string findInPath(const std::string& name);

}  // namespace qw::test
