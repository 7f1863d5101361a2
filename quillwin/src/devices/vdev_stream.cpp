#include "vdev_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qw::vdev {

namespace {

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
int openForReading(const std::string& path, struct stat& st, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool Stream::open(const std::string& path, std::string& error) {
    close();
    struct stat st;
    int fd = openForReading(path, st, error);
    if (fd < 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        error = "is a directory";
        ::close(fd);
        return false;
    }
    if (S_ISFIFO(st.st_mode)) {
        keepAliveFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        reopenOnHangUp_ = keepAliveFd_ < 0;
    }
    fd_ = fd;
    regular_ = S_ISREG(st.st_mode);
    path_ = path;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    lineNumber_ = 0;
    assembler_ = LineAssembler();
    return true;
}

void Stream::close() {
    if (fd_ >= 0)
        ::close(fd_);
    if (keepAliveFd_ >= 0)
        ::close(keepAliveFd_);
    fd_ = keepAliveFd_ = -1;
    regular_ = reopenOnHangUp_ = false;
}

// The last writer has gone and nothing is left to read. A fresh read end
// sees no hang-up until a writer has come and gone again; it is opened
// before the old one is let go, so the FIFO always has a reader and a
// writer that comes in between loses nothing.
bool Stream::reopenFifo(std::string& error) {
    struct stat st;
    int fd = openForReading(path_, st, error);
    if (fd < 0)
        return false;
    if (st.st_dev != device_ || st.st_ino != inode_) {
        error = "the FIFO was replaced";
        ::close(fd);
        return false;
    }
    // Same descriptor number: the loop polls it under that number.
    int kept = dup3(fd, fd_, O_CLOEXEC);
    int saved = errno;
    ::close(fd);
    if (kept < 0) {
        error = std::strerror(saved);
        return false;
    }
    return true;
}

void Stream::take(std::vector<LineAssembler::Piece>& pieces, std::vector<NumberedLine>& out) {
    for (auto& piece : pieces)
        out.push_back(NumberedLine{++lineNumber_, std::move(piece.text), piece.tooLong});
    pieces.clear();
}

Stream::Status Stream::read(std::vector<NumberedLine>& out, size_t limit, std::string& error) {
    if (fd_ < 0)
        return Status::Ended;
    std::vector<LineAssembler::Piece> pieces;
    char buffer[4096];
    size_t total = 0;
    while (total < limit) {
        size_t want = std::min(sizeof buffer, limit - total);
        ssize_t n = ::read(fd_, buffer, want);
        if (n > 0) {
            assembler_.feed(buffer, size_t(n), pieces);
            total += size_t(n);
            if (assembler_.openLineLength() > MAX_OPEN_LINE_BYTES) {
                take(pieces, out);
                error = "line " + std::to_string(lineNumber_ + 1) + " runs on for more than " +
                        std::to_string(MAX_OPEN_LINE_BYTES >> 20) + " MiB without a line end";
                return Status::Failed;
            }
            continue;
        }
        if (n == 0 && reopenOnHangUp_) {
            // Read again only once poll() says a writer has written.
            if (!reopenFifo(error)) {
                error = "cannot open the FIFO again: " + error;
                take(pieces, out);
                return Status::Failed;
            }
            break;
        }
        if (n == 0) {
            assembler_.finish(pieces);
            take(pieces, out);
            return Status::Ended;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        error = std::string("read failed: ") + std::strerror(errno);
        take(pieces, out);
        return Status::Failed;
    }
    take(pieces, out);
    return Status::Open;
}

}  // namespace qw::vdev
