#pragma once
// A virtual device stream for a program under test: a FIFO in a private
// temporary folder. Each send() is a writer of its own that opens the FIFO,
// writes and closes, as a person with `echo` would.

#include <string>

namespace qw::test {

// Writes all of text to the FIFO at path as one writer, as VdevFifo::send.
bool sendToFifo(const std::string& path, const std::string& text);

class VdevFifo {
 public:
  VdevFifo();   // fails the current test when the FIFO cannot be made
  ~VdevFifo();  // removes the FIFO and its folder
  VdevFifo(const VdevFifo&) = delete;
  VdevFifo& operator=(const VdevFifo&) = delete;

  const std::string& path() const { return path_; }
  // Waits (with the default timeout) for the program to open the FIFO, then
  // writes all of text in one write; false, with a test failure, otherwise.
  bool send(const std::string& text);
  // Puts text in the FIFO before any program has opened it (lines a program
  // should find at start-up), holding an end open so that it stays there.
  bool preload(const std::string& text);

 private:
  std::string dir_, path_;
  int holdFd_ = -1;
};

}  // namespace qw::test
