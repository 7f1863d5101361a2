#include "vdev_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "wait.h"

namespace qw::test {

VdevFifo::VdevFifo() {
  char pattern[] = "/tmp/qw_vdev.XXXXXX";
  if (!mkdtemp(pattern)) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  dir_ = pattern;
  path_ = dir_ + "/events";
  if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
}

VdevFifo::~VdevFifo() {
  if (holdFd_ >= 0) close(holdFd_);
  if (!path_.empty()) unlink(path_.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

bool VdevFifo::send(const std::string& text) { return sendToFifo(path_, text); }

bool sendToFifo(const std::string& path, const std::string& text) {
  int fd = -1;
  bool opened = waitUntil([&] {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 || errno != ENXIO;  // ENXIO: the program has not opened it yet
  });
  if (!opened || fd < 0) {
    ADD_FAILURE() << "cannot open " << path << " for writing: " << std::strerror(errno);
    return false;
  }
  // A FIFO takes at most its buffer per write without a reader draining it;
  // keep writing what is left until it is all in.
  size_t done = 0;
  bool ok = waitUntil([&] {
    while (done < text.size()) {
      ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0) return errno != EAGAIN;
      done += size_t(n);
    }
    return true;
  });
  close(fd);
  if (!ok || done != text.size()) {
    ADD_FAILURE() << "wrote " << done << " of " << text.size() << " bytes to " << path;
    return false;
  }
  return true;
}

bool VdevFifo::preload(const std::string& text) {
  // Opened for reading and writing, a FIFO needs no reader to take data.
  if (holdFd_ < 0) holdFd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (holdFd_ < 0 || write(holdFd_, text.data(), text.size()) != ssize_t(text.size())) {
    ADD_FAILURE() << "cannot preload " << path_ << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace qw::test
