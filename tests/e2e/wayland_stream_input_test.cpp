// A device stream's key, pointer, button and close lines reach eventtrace as
// its own input on every backend: through XTest on X11, as the headless
// seat's, and under Wayland routed as the compositor's seat's would be, with
// screen positions in the focused top-level's coordinates.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace qw::test {
namespace {

class StreamInput : public BackendTest {};

TEST_P(StreamInput, LinesReachTheProgramAsItsOwnInput) {
    VdevFifo fifo;
    Program& p = run("eventtrace", Program::Options{.args = {"-vdev", fifo.path()}});
    ASSERT_TRUE(p.waitForStdout("Please enter something to continue: ")) << p.stdoutText();
    ASSERT_TRUE(p.writeStdin("go\n"));
    auto main = desk.waitForWindow("Callback Demo", Rect{140, 140, 500, 250}, 1);
    auto second = desk.waitForWindow("Second Window", Rect{640, 140, 600, 600}, 2);
    ASSERT_TRUE(main && second);
    for (int id = 1; id <= 4; ++id)
        ASSERT_TRUE(p.waitForStdout("Window " + std::to_string(id) + " Display Callback")) << p.stdoutText();
    ASSERT_TRUE(second->activate());

    // The stream's screen: the root window's on X11 and headless, the
    // focused top-level's under Wayland, where no top-level has a position.
    const Rect place = second->geometry();
    const int ox = desk.wayland() ? 0 : place.x, oy = desk.wayland() ? 0 : place.y;
    // 40,30 in the subwindow (window 3), which is 300 down in the second window.
    const std::string at = std::to_string(ox + 40) + " " + std::to_string(oy + 330);

    struct Step {
        const char* lines;
        const char* logged;  // the last line the step logs
    };
    const std::string move = "pointer move " + at + "\n";
    const Step steps[] = {
        {move.c_str(), "Window 3 Mouse Passive Motion Callback:  40 30"},
        {"key press a\nkey release a\n", "Window 3 Key Release Callback:  97 40 30"},
        {"key press Shift_L\nkey press F1\nkey release F1\nkey release Shift_L\n",
         "Window 3 Special Key Release Callback:  1 40 30"},
        {"pointer button 2 press\npointer button 2 release\n", "Window 3 Mouse Click Callback:  1 1 40 30"},
        {"pointer button 5 press\npointer button 5 release\n", "Window 3 Mouse Wheel Callback:  0 -1 40 30"},
        {"window close 1\n", "Window 1 Close Callback"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lines);
        const size_t mark = p.stdoutSize();
        ASSERT_TRUE(fifo.send(s.lines));
        EXPECT_TRUE(p.waitForStdoutAfter(mark, std::string(s.logged) + "\n")) << p.stdoutSince(mark) << p.stderrText();
    }
    EXPECT_EQ(std::string::npos, p.stderrText().find("Warning")) << p.stderrText();
}

INSTANTIATE_TEST_SUITE_P(, StreamInput, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
