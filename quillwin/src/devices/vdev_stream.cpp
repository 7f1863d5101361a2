#include "vdev_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qw::vdev {

bool Stream::open(const std::string& path, std::string& error) {
    close();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a directory";
        ::close(fd);
        return false;
    }
    if (S_ISFIFO(st.st_mode)) {
        keepAliveFd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (keepAliveFd_ < 0) {
            error = std::string("cannot hold the FIFO open: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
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
            continue;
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
        error = std::strerror(errno);
        take(pieces, out);
        return Status::Failed;
    }
    take(pieces, out);
    return Status::Open;
}

}  // namespace qw::vdev
