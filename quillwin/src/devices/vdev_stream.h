// A virtual device stream: the file or FIFO named by -vdev, read without
// blocking and cut into numbered lines.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "vdev_parser.h"

namespace qw::vdev {

struct NumberedLine {
    int number = 0;  // from 1, counted over the stream's whole life
    std::string text;
    bool tooLong = false;
};

class Stream {
public:
    enum class Status { Open, Ended, Failed };

    // A line running on this long without an end is taken for a stream that
    // never ends its lines (a device of zeros, say) and ends the reading.
    static constexpr unsigned long long MAX_OPEN_LINE_BYTES = 256ull << 20;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { close(); }

    // Opens path for reading without blocking. A FIFO also gets a write end
    // of our own where the user may write it, so that writers may come and
    // go without ending the stream (and without the poll() hang-up that
    // would otherwise make the loop spin); where not, its read end is opened
    // anew each time the last writer has gone.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isRegularFile() const { return regular_; }
    // Stays the same for the stream's whole life, reopened or not.
    int fd() const { return fd_; }

    // Reads what is there now, at most `limit` bytes, and appends the lines
    // completed. Ended: the end of a file (its last unterminated line is
    // delivered); Failed: a read error or a line without end, described in
    // error.
    Status read(std::vector<NumberedLine>& out, size_t limit, std::string& error);

private:
    void take(std::vector<LineAssembler::Piece>& pieces, std::vector<NumberedLine>& out);
    bool reopenFifo(std::string& error);

    int fd_ = -1;
    int keepAliveFd_ = -1;
    bool regular_ = false;
    bool reopenOnHangUp_ = false;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int lineNumber_ = 0;
    LineAssembler assembler_;
};

}  // namespace qw::vdev
