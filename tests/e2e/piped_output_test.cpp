// Programs whose standard output is a pipe (a log file, `| tee`) and that
// are ended by a signal: every line printed before the signal is there, on
// every backend.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

class PipedOutput : public BackendTest {};

TEST_P(PipedOutput, LinesPrintedBeforeASigtermReachThePipe) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* title;
    Rect headlessPlace;
    std::function<void(const ScreenWindow&)> provoke;  // input that makes the program print, if any
    const char* line;                       // what must reach the pipe
  } cases[] = {
      {"palettelit", {}, "Quillwin indexed color demo", unplaced(640, 480), nullptr, "Colormap size: "},
      {"padgauge", {"-vdev", ""}, "Joystick demo", unplaced(800, 600), nullptr,
       "Joystick axes: 2\nJoystick buttons: 3\n"},
      {"fingertrail", {}, "Multi-touch test", unplaced(640, 480),
       [](const ScreenWindow& w) { w.click(1, 50, 50); }, "normal click\n"},
      {"coretri", {}, nullptr, {}, nullptr, "Vendor: "},
      {"sampler", {}, nullptr, {}, nullptr, "Testing game mode string parsing, don't panic!\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.program);
    VdevFifo dev;
    if (!c.args.empty()) {
      c.args[1] = dev.path();
      dev.preload("joystick 2 3\n");
    }
    Program& p = run(c.program, Program::Options{.args = c.args, .stdoutTerminal = false});
    if (c.title) {
      auto w = desk.waitForWindow(c.title, c.headlessPlace);
      ASSERT_TRUE(w.has_value()) << p.stderrText();
      if (c.provoke)
        c.provoke(*w);
    }
    // Held in a buffer, the line would show only at an exit the signal never lets happen.
    EXPECT_TRUE(p.waitForStdout(c.line)) << p.stdoutText();
    p.sendSignal(SIGTERM);
    EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
    EXPECT_NE(p.stdoutText().find(c.line), std::string::npos) << p.stdoutText();
  }
}

INSTANTIATE_TEST_SUITE_P(, PipedOutput, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
