/*
 * Starts a program with its three standard streams wired to the test, then lets the test write to
 * it, wait for text and learn how it ended. start opens the descriptors, spawns the child and
 * hands the reading ends to one thread, which appends to the shared Output under its mutex; the
 * text getters and waits poll that buffer and never touch the descriptors. status_ is filled by
 * whichever of waitForExit, running or stop first sees the end, and is reused from then on.
 * Teardown stops the process group before the reader, because the streams end only once their
 * writers are gone.
 */
#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "artifacts.h"
#include "xserver.h"

#ifndef QW_BIN_DIR
#define QW_BIN_DIR "bin"
#endif
#ifndef QW_SOURCE_DIR
#define QW_SOURCE_DIR "."
#endif

namespace qw::test {

std::string binDirectory() { return QW_BIN_DIR; }
std::string sourceDirectory() { return QW_SOURCE_DIR; }

// The mutex guards all four fields. Text is only ever appended, so an offset taken earlier stays
// valid; once a done flag is set, its string no longer changes.
struct Program::Output {
  mutable std::mutex mutex;
  std::string out, err;
  bool outDone = false, errDone = false;
};

namespace {

// Text after the last newline is left out, as the program may still be writing it: "a\nb" gives
// just "a".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// Walks back over count + 1 newlines, as the first one found normally ends the last line. For
// "a\nb\nc\n" and 2 it finds offsets 5, 3 and 1, and returns from offset 2: "b\nc\n". Text with
// fewer newlines comes back whole.
std::string lastLines(const std::string& text, size_t count) {
  size_t pos = text.size();
  for (size_t n = 0; n < count + 1 && pos > 0; ++n) {
    size_t nl = text.rfind('\n', pos - 1);
    if (nl == std::string::npos) return text;
    if (n == count) return text.substr(nl + 1);
    pos = nl;
  }
  return text.substr(pos);
}

// Drains the program's stdout (pty master) and stderr (pipe) until both end
// or `wake` becomes readable.
void readOutput(std::shared_ptr<Program::Output> output, int outFd, int errFd, int wake) {
  for (;;) {
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {wake, POLLIN, 0}};
    {
      std::lock_guard lock(output->mutex);
      // poll skips negative descriptors and reports no events for them; a finished stream left in
      // the set would wake the loop again and again.
      if (output->outDone) fds[0].fd = -1;
      if (output->errDone) fds[1].fd = -1;
      if (output->outDone && output->errDone) break;
    }
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      char buf[8192];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // This moves on to the other stream; the next poll reports this one again if it still has
      // data.
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard lock(output->mutex);
      // A pty master reads EIO once the last slave descriptor is closed.
      if (n <= 0) (i == 0 ? output->outDone : output->errDone) = true;
      else (i == 0 ? output->out : output->err).append(buf, size_t(n));
    }
  }
  close(outFd);
  close(errFd);
  close(wake);
  std::lock_guard lock(output->mutex);
  // Also reached by a wake-up or a poll error with a stream still open, so the flags are set here
  // to keep waiters from running into their timeouts.
  output->outDone = output->errDone = true;
}

}  // namespace

std::string Program::binaryPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return std::string(QW_BIN_DIR) + "/" + name;
}

Program::Program(const XServer& server, std::string name, std::vector<std::string> args)
    : Program(server, std::move(name), Options{.args = std::move(args)}) {}

Program::Program(const XServer& server, std::string name, Options options) : name_(std::move(name)) {
  const std::string display = server.displayName();
  start(&display, std::move(options));
}

Program::Program(std::string name, Options options) : name_(std::move(name)) { start(nullptr, std::move(options)); }

void Program::start(const std::string* display, Options options) {
  // Process-wide. Writing to a program that has closed its stdin then fails with EPIPE, which
  // writeStdin reports as false, instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  path_ = binaryPath(name_);
  // Checked before any descriptor is opened, so this throw has nothing to close.
  if (access(path_.c_str(), X_OK) != 0)
    throw std::runtime_error("no program at " + path_ + " (is it built?)");
  output_ = std::make_shared<Output>();

  int outMaster = -1, outSlave = -1;
  int outPipe[2] = {-1, -1}, errPipe[2], inPipe[2], wakePipe[2];
  if (options.stdoutTerminal) {
    // Raw mode: no "\n" -> "\r\n" translation, no echo, no line discipline.
    termios tio{};
    cfmakeraw(&tio);
    winsize size{24, 80, 0, 0};
    if (openpty(&outMaster, &outSlave, nullptr, &tio, &size) != 0)
      throw std::runtime_error(std::string("openpty failed: ") + strerror(errno));
    // openpty takes no close-on-exec flag, so it is set afterwards. A slave end inherited by some
    // other child would keep this stream open for as long as that child lives.
    fcntl(outMaster, F_SETFD, FD_CLOEXEC);
    fcntl(outSlave, F_SETFD, FD_CLOEXEC);
  } else {
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    outMaster = outPipe[0];
    outSlave = outPipe[1];
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(wakePipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");

  std::vector<std::string> set = options.env;
  std::vector<std::string> unset = options.unsetEnv;
  if (display) set.insert(set.begin(), "DISPLAY=" + *display);
  else unset.push_back("DISPLAY");

  SpawnSpec spec;
  spec.path = path_;
  spec.argv = {path_};
  spec.argv.insert(spec.argv.end(), options.args.begin(), options.args.end());
  spec.env = environmentWith(set, unset);
  spec.workDir = options.workDir;
  spec.stdinFd = inPipe[0];
  spec.stdoutFd = outSlave;
  spec.stderrFd = errPipe[1];
  try {
    pid_ = spawnProcess(spec);
  } catch (...) {
    // A throwing constructor means ~Program never runs, so everything opened above has to be
    // closed here.
    for (int fd : {outMaster, outSlave, errPipe[0], errPipe[1], inPipe[0], inPipe[1], wakePipe[0], wakePipe[1]})
      close(fd);
    throw;
  }
  // Only the child may hold the write ends, so the reader sees the end of
  // output when the program (and anything it started) is gone.
  close(outSlave);
  close(errPipe[1]);
  close(inPipe[0]);
  stdinFd_ = inPipe[1];
  wakeFd_ = wakePipe[1];
  // From here the thread owns these three descriptors and closes them itself; the object keeps
  // only the write ends of stdin and of the wake pipe.
  reader_ = std::thread(readOutput, output_, outMaster, errPipe[0], wakePipe[0]);
}

Program::~Program() {
  // Reported before stop, so that the status shown is the program's own and not the result of
  // being terminated here.
  if (currentTestFailed()) reportOnFailure();
  stop();
  stopReader();
  closeStdin();
}

void Program::reportOnFailure() {
  const std::string out = stdoutText(), err = stderrText();
  // status_ is shown as earlier calls left it, without a new poll.
  std::cerr << "--- " << name_ << " (pid " << pid_ << ") "
            << (status_ ? status_->describe() : std::string("still running")) << "\n"
            << "--- " << name_ << " stdout, last lines:\n"
            << lastLines(out, 40) << (out.empty() || out.back() == '\n' ? "" : "\n")
            << "--- " << name_ << " stderr, last lines:\n"
            << lastLines(err, 40) << (err.empty() || err.back() == '\n' ? "" : "\n");
  keepTextForFailure(out, name_ + ".stdout");
  keepTextForFailure(err, name_ + ".stderr");
}

void Program::stopReader() {
  if (!reader_.joinable()) return;
  // Let the reader drain what is already buffered before asking it to end.
  waitUntil(
      [&] {
        std::lock_guard lock(output_->mutex);
        return output_->outDone && output_->errDone;
      },
      Millis{2000}, Millis{5});
  // Needed when a surviving process still holds a stream open, as the reader would otherwise block
  // in poll and join would hang. If the reader has already finished, the write fails and the
  // result is ignored.
  char byte = 0;
  (void)!write(wakeFd_, &byte, 1);
  reader_.join();
  close(wakeFd_);
  wakeFd_ = -1;
}

// The pipe is blocking, so text beyond its capacity waits until the program reads. On false, part
// of the text may already have been delivered.
bool Program::writeStdin(std::string_view text) {
  if (stdinFd_ < 0) return false;
  while (!text.empty()) {
    ssize_t n = write(stdinFd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

// Closing the write end gives the program end of file on stdin. The -1 makes a second call do
// nothing and writeStdin return false.
void Program::closeStdin() {
  if (stdinFd_ >= 0) close(stdinFd_), stdinFd_ = -1;
}

std::string Program::stdoutText() const {
  std::lock_guard lock(output_->mutex);
  return output_->out;
}

std::string Program::stderrText() const {
  std::lock_guard lock(output_->mutex);
  return output_->err;
}

std::vector<std::string> Program::stdoutLines() const { return linesOf(stdoutText()); }
std::vector<std::string> Program::stderrLines() const { return linesOf(stderrText()); }

size_t Program::stdoutSize() const {
  std::lock_guard lock(output_->mutex);
  return output_->out.size();
}

size_t Program::stderrSize() const {
  std::lock_guard lock(output_->mutex);
  return output_->err.size();
}

// With a mark of 3 taken at "ab\n", later output "ab\ncd\n" yields "cd\n"; a mark at or past the
// end yields "".
std::string Program::stdoutSince(size_t mark) const {
  std::lock_guard lock(output_->mutex);
  return mark < output_->out.size() ? output_->out.substr(mark) : "";
}

std::string Program::stderrSince(size_t mark) const {
  std::lock_guard lock(output_->mutex);
  return mark < output_->err.size() ? output_->err.substr(mark) : "";
}

bool Program::waitForStdout(std::string_view needle, Millis timeout) const {
  return waitForStdoutAfter(0, needle, timeout);
}

bool Program::waitForStdoutAfter(size_t mark, std::string_view needle, Millis timeout) const {
  return waitUntil(
      [&] {
        std::lock_guard lock(output_->mutex);
        // A match has to start at or after the mark, so earlier copies of the needle don't count.
        return mark <= output_->out.size() && output_->out.find(needle, mark) != std::string::npos;
      },
      timeout, Millis{5});
}

bool Program::waitForStdout(const std::function<bool(const std::string&)>& condition, Millis timeout) const {
  // The condition gets a copy and runs with the mutex released, so it may call the other getters.
  return waitUntil([&] { return condition(stdoutText()); }, timeout, Millis{5});
}

bool Program::waitForStderr(std::string_view needle, Millis timeout) const {
  return waitUntil(
      [&] {
        std::lock_guard lock(output_->mutex);
        return output_->err.find(needle) != std::string::npos;
      },
      timeout, Millis{5});
}

bool Program::waitForStderr(const std::function<bool(const std::string&)>& condition, Millis timeout) const {
  return waitUntil([&] { return condition(stderrText()); }, timeout, Millis{5});
}

std::optional<ExitStatus> Program::waitForExit(Millis timeout) {
  // pollExit reaps the child, so its answer is kept in status_ and the pid is not polled again.
  if (!status_ && !waitUntil([&] { return (status_ = pollExit(pid_)).has_value(); }, timeout, Millis{5}))
    return std::nullopt;
  // The program is gone; what it wrote is still in flight to the reader.
  waitUntil(
      [&] {
        std::lock_guard lock(output_->mutex);
        return output_->outDone && output_->errDone;
      },
      Millis{5000}, Millis{2});
  // Returned even if a stream is still open after the 5 seconds above.
  return status_;
}

bool Program::running() {
  if (!status_) status_ = pollExit(pid_);
  return !status_;
}

void Program::sendSignal(int sig) const {
  // Reaches the program alone, unlike stop, which signals its group. The check matters because
  // kill with -1 would signal every process the user may signal.
  if (pid_ > 0) kill(pid_, sig);
}

ExitStatus Program::stop() {
  // A test may call this itself; the destructor's call then finds the status and sends nothing.
  if (!status_) status_ = stopProcessGroup(pid_);
  return *status_;
}

}  // namespace qw::test
