#pragma once
// A program under test, run as a person would run it from a terminal: stdout
// is a pseudo-terminal (so it is line-buffered, and output processing is off
// so "\n" stays "\n"), stderr and stdin are pipes. Background threads collect
// both output streams; the process group is stopped when the object goes.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process.h"
#include "wait.h"

namespace qw::test {

class XServer;

std::string binDirectory();     // the build's bin/, where programs are
std::string sourceDirectory();  // the repository root

class Program {
 public:
  struct Options {
    std::vector<std::string> args;
    std::string workDir;                // "" : the test's working directory
    std::vector<std::string> env;       // extra or overriding "NAME=VALUE"
    std::vector<std::string> unsetEnv;  // names removed from the environment
    bool stdoutTerminal = true;         // false: stdout is a plain pipe
  };

  // Runs `name` from the build's bin directory (a name holding '/' is used as
  // a path) with DISPLAY set to the server's display.
  Program(const XServer& server, std::string name, std::vector<std::string> args = {});
  Program(const XServer& server, std::string name, Options options);
  // Without a server: DISPLAY is removed from the environment.
  Program(std::string name, Options options);
  ~Program();  // stops the process group; on test failure, shows the output tail
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& name() const { return name_; }
  static std::string binaryPath(const std::string& name);  // where `name` is run from

  // Console input. writeStdin returns false once the program no longer reads.
  bool writeStdin(std::string_view text);
  void closeStdin();

  std::string stdoutText() const;
  std::string stderrText() const;
  std::vector<std::string> stdoutLines() const;  // complete lines, without "\n"
  std::vector<std::string> stderrLines() const;
  size_t stdoutSize() const;  // a mark for stdoutSince / waitForStdoutAfter
  size_t stderrSize() const;
  std::string stdoutSince(size_t mark) const;
  std::string stderrSince(size_t mark) const;

  bool waitForStdout(std::string_view needle, Millis timeout = kDefaultTimeout) const;
  bool waitForStdout(const std::function<bool(const std::string&)>& condition,
                     Millis timeout = kDefaultTimeout) const;
  bool waitForStdoutAfter(size_t mark, std::string_view needle, Millis timeout = kDefaultTimeout) const;
  bool waitForStderr(std::string_view needle, Millis timeout = kDefaultTimeout) const;
  bool waitForStderr(const std::function<bool(const std::string&)>& condition,
                     Millis timeout = kDefaultTimeout) const;
  // Same as waitForStdout(needle).
  bool waitForOutput(std::string_view needle, Millis timeout = kDefaultTimeout) const {
    return waitForStdout(needle, timeout);
  }

  // The exit status once the program has ended and both output streams are
  // drained; nullopt on timeout (the program keeps running).
  std::optional<ExitStatus> waitForExit(Millis timeout = kDefaultTimeout);
  bool running();
  void sendSignal(int signal) const;
  // SIGTERM to the process group, SIGKILL after a grace period.
  ExitStatus stop();

  struct Output;  // collected output, shared with the reader thread

 private:
  void start(const std::string* display, Options options);
  void stopReader();
  void reportOnFailure();

  std::string name_;
  std::string path_;
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int wakeFd_ = -1;  // written to end the reader thread
  std::optional<ExitStatus> status_;
  std::shared_ptr<Output> output_;
  std::thread reader_;
};

}  // namespace qw::test
