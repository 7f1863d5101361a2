/*
 * Starts child processes with a chosen environment, user and set of descriptors, and later
 * collects or stops them. spawnProcess returns only once the program has been executed or has
 * failed to start, so a caller gets a running pid or an exception. Each child leads its own
 * session, which makes its pid its process group id too; pollExit and stopProcessGroup use that to
 * kill descendants it leaves behind. Once either of them has returned a status, the pid is reaped
 * and must not be used again.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qw::test {

ExitStatus ExitStatus::fromWaitStatus(int status) {
  ExitStatus s;
  if (WIFEXITED(status)) {
    s.exited = true;
    s.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signal = WTERMSIG(status);
  }
  return s;
}

std::string ExitStatus::describe() const {
  if (exited) return "exit status " + std::to_string(code);
  std::ostringstream out;
  out << "signal " << signal << " (" << strsignal(signal) << ")";
  return out.str();
}

ExitStatus exitedWith(int code) { return ExitStatus{true, code, 0}; }
ExitStatus killedBy(int signal) { return ExitStatus{false, -1, signal}; }
std::ostream& operator<<(std::ostream& out, const ExitStatus& s) { return out << s.describe(); }
void PrintTo(const ExitStatus& s, std::ostream* out) { *out << s.describe(); }

// Returns an empty string when nothing is found. A name with a slash is checked as a path and not
// searched for.
std::string findInPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon count as a last, empty entry, which like any empty entry means
  // the current directory: "/bin:" searches /bin, then ".".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st {};
    // Directories can pass the X_OK test as well, hence the check for a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

// Inherited entries named in either list are dropped before `set` is appended, so an override
// leaves no older duplicate. A name in both lists ends up set.
std::vector<std::string> environmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto overridden = [&](const std::string& name) {
    for (const auto& u : unset)
      if (u == name) return true;
    for (const auto& s : set)
      if (nameOf(s) == name) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (!overridden(nameOf(entry))) env.push_back(entry);
  }
  for (const auto& s : set) env.push_back(s);
  return env;
}

namespace {

// Sends errno to the waiting parent. _exit skips the exit handlers and stdio buffers copied from
// the test process, which would otherwise run or be flushed twice.
[[noreturn]] void childFail(int reportFd, int err) {
  (void)!write(reportFd, &err, sizeof err);
  _exit(127);
}

}  // namespace

pid_t spawnProcess(const SpawnSpec& spec) {
  const std::string path = findInPath(spec.path);
  if (path.empty()) throw std::runtime_error("cannot find executable '" + spec.path + "'");

  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls (the test binary has threads).
  std::vector<char*> argv;
  // These pointers borrow the strings in `spec`, which must stay unchanged until the exec.
  for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int report[2];
  // Close-on-exec turns this pipe into the success signal: a successful exec closes the child's
  // end and the parent reads end of file, while a failure sends an errno first.
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const pid_t parent = getpid();

  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    throw std::runtime_error(std::string("fork failed: ") + strerror(errno));
  }
  if (pid == 0) {
    // Makes the child leader of a new session and group, so kill(-pid) reaches its descendants but
    // not the test process.
    setsid();
    // Before the parent-death signal: a change of user clears it.
    if (spec.gid != gid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(spec.gid) != 0)) childFail(report[1], errno);
    // The user changes last, because giving up root also gives up the right to change groups. An
    // id of -1 leaves the current one.
    if (spec.uid != uid_t(-1) && setuid(spec.uid) != 0) childFail(report[1], errno);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, no death signal would ever come; a changed parent
    // pid reveals that.
    if (getppid() != parent) _exit(127);  // the test process already died

    // Signal dispositions and the mask survive exec; the harness ignores
    // SIGPIPE, the program under test must not.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);

    // Move every source fd out of the way first, so dup2 onto 0..N never
    // clobbers a source that happens to have a low number.
    struct Move { int from, to; };
    // An array on the stack, since allocating after fork could deadlock on a heap lock another
    // thread held.
    Move moves[64];
    int count = 0;
    const int devnull = open("/dev/null", O_RDWR);
    auto add = [&](int from, int to) {
      // A negative source descriptor stands for /dev/null.
      if (count < 64) moves[count++] = Move{from < 0 ? devnull : from, to};
    };
    add(spec.stdinFd, 0);
    add(spec.stdoutFd, 1);
    add(spec.stderrFd, 2);
    for (const auto& [from, to] : spec.extraFds) add(from, to);
    int maxTarget = 2;
    for (int i = 0; i < count; ++i) {
      // The copies start at 256, clear of the low target numbers, and close at exec; the
      // descriptors dup2 makes from them stay open.
      int high = fcntl(moves[i].from, F_DUPFD_CLOEXEC, 256);
      if (high < 0) childFail(report[1], errno);
      moves[i].from = high;
      if (moves[i].to > maxTarget) maxTarget = moves[i].to;
    }
    for (int i = 0; i < count; ++i)
      if (dup2(moves[i].from, moves[i].to) < 0) childFail(report[1], errno);
    // Close whatever else the test process had open (its own X connection,
    // other children's pipes), except the exec-failure report pipe, which is
    // close-on-exec anyway.
    for (int fd = maxTarget + 1; fd < 256; ++fd)
      if (fd != report[1]) close(fd);
    // From 256 up, descriptors are marked close-on-exec rather than closed, so the report pipe
    // still works if it lies there.
    syscall(SYS_close_range, 256u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);

    if (!spec.workDir.empty() && chdir(spec.workDir.c_str()) != 0) childFail(report[1], errno);
    execve(path.c_str(), argv.data(), envp.data());
    childFail(report[1], errno);
  }

  // While the parent held its own write end, the read below would never see end of file.
  close(report[1]);
  int childErr = 0;
  ssize_t n;
  do {
    n = read(report[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    // Reaps the child that failed to start, so no zombie remains.
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start '" + path + "': " + strerror(childErr));
  }
  return pid;
}

pid_t spawnLogged(SpawnSpec spec, const std::string& logPath) {
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) throw std::runtime_error("cannot write " + logPath + ": " + strerror(errno));
  // Both streams share one open file and its offset, so their output interleaves instead of
  // overwriting. The parent closes its copy whether or not the start succeeds.
  spec.stdoutFd = log;
  spec.stderrFd = log;
  try {
    const pid_t pid = spawnProcess(spec);
    close(log);
    return pid;
  } catch (...) {
    close(log);
    throw;
  }
}

// Returns nullopt while the process runs. If it is no longer a child to wait for, a default status
// is returned, so that callers do not poll for ever.
std::optional<ExitStatus> pollExit(pid_t pid) {
  // Look without reaping first: while the leader is a zombie its process group
  // id cannot be reused, so killing the group's leftovers hits only our own.
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno == ECHILD ? std::optional<ExitStatus>(ExitStatus{}) : std::nullopt;
  // With WNOHANG, waitid also succeeds when nothing has exited; si_pid is then 0.
  if (info.si_pid != pid) return std::nullopt;
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ExitStatus::fromWaitStatus(status);
}

// Asks the group to end with SIGTERM, polls every 5 ms for up to `grace`, then kills it. A process
// that has already exited gives its own status at once.
ExitStatus stopProcessGroup(pid_t pid, Millis grace) {
  if (auto done = pollExit(pid)) return *done;
  kill(-pid, SIGTERM);
  std::optional<ExitStatus> status;
  if (waitUntil([&] { return (status = pollExit(pid)).has_value(); }, grace, Millis{5})) return *status;
  kill(-pid, SIGKILL);
  int raw = 0;
  // This wait has no timeout because SIGKILL cannot be caught or ignored; it is repeated only when
  // a signal interrupts it.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return ExitStatus::fromWaitStatus(raw);
}

}  // namespace qw::test
