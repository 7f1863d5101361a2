#pragma once
// Commands to a test program that reads them on standard input, one per
// line, and answers each with "ok LINE" once done (winprobe).

#include <gtest/gtest.h>

#include <string>

#include "program.h"

namespace qw::test {

// Sends one command and waits for its answer.
inline void sendCommand(Program& probe, const std::string& command) {
    size_t mark = probe.stdoutSize();
    ASSERT_TRUE(probe.writeStdin(command + "\n"));
    ASSERT_TRUE(probe.waitForStdoutAfter(mark, "ok " + command + "\n")) << probe.stdoutSince(mark);
}

// The line "query ID ..." the program prints for "query ID".
inline std::string queryLine(Program& probe, int id) {
    size_t mark = probe.stdoutSize();
    sendCommand(probe, "query " + std::to_string(id));
    std::string out = probe.stdoutSince(mark);
    size_t at = out.find("query " + std::to_string(id) + " ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

}  // namespace qw::test
