#pragma once
// A FIFO in a private temporary folder for a program's -vdev stream, written
// as a person with `echo` would: each send is a writer of its own that opens
// the FIFO, writes and closes. Removed when the object goes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "harness.h"

namespace qw::test {

class VdevFifo {
public:
    explicit VdevFifo(const std::string& name) {
        std::string pattern = "/tmp/" + name + "_e2e.XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        dir_ = pattern;
        path_ = dir_ + "/vdev";
        if (mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
    }
    ~VdevFifo() {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    VdevFifo(const VdevFifo&) = delete;
    VdevFifo& operator=(const VdevFifo&) = delete;

    const std::string& path() const { return path_; }

    // Waits for the program to open its end, then writes `lines`.
    void send(const std::string& lines) const {
        int fd = -1;
        ASSERT_TRUE(waitUntil([&] {
            fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            return fd >= 0 || errno != ENXIO;  // ENXIO: no reader yet
        }));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(ssize_t(lines.size()), write(fd, lines.data(), lines.size()));
        close(fd);
    }

private:
    std::string dir_, path_;
};

}  // namespace qw::test
