// Once the event loop is to return, the pass it is in calls no further
// timer, idle or display callback: an animated program whose window closes
// must not reach glutPostRedisplay with no window left.
#include "harness.h"

#include <optional>
#include <string>
#include <vector>

using namespace qw::test;

namespace {

// Runs idleprobe once per argument set on each backend and judges it from outside, by exit status
// and captured output. start() leaves the program's window in window_; a case then closes it or
// types a key, and searches the output only after the exit.
class LoopReturn : public BackendTest {
protected:
    // Returns a value, so it cannot use ASSERT: a missing window is recorded but execution goes
    // on, and callers must check window_ before dereferencing it.
    Program& start(std::vector<std::string> args) {
        Program& p = run("idleprobe", {.args = std::move(args)});
        window_ = desk.waitForWindow("idleprobe", unplaced(120, 90));
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display\n")) << p.stderrText();
        return p;
    }
    std::optional<ScreenWindow> window_;
};

TEST_P(LoopReturn, ClosingTheLastWindowEndsThePassQuietly) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"continue"}, {"continue", "event"}, {"return"}, {"return", "event"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        Program& p = start(args);
        ASSERT_TRUE(window_);
        window_->close();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
        EXPECT_EQ(p.stderrText(), "");
        // The lines must be adjacent: "close\ndisplay\nreturned\n" would fail.
        EXPECT_NE(p.stdoutText().find("close\nreturned\n"), std::string::npos) << p.stdoutText();
        // The next round looks for the same title, so the old window must be gone first.
        ASSERT_TRUE(window_->waitGone());
    }
}

TEST_P(LoopReturn, LeavingTheLoopRunsNoIdleCallbackAfterwards) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{}, {"event"}}) {
        SCOPED_TRACE(args.empty() ? "glutMainLoop" : "glutMainLoopEvent");
        Program& p = start(args);
        // typeKey names no window, so this one must be active first.
        ASSERT_TRUE(window_ && window_->activate());
        desk.typeKey("q");
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
        EXPECT_EQ(p.stdoutText().find("idle after leave"), std::string::npos) << p.stdoutText();
        // Without this, a program that printed nothing would pass the check above.
        EXPECT_NE(p.stdoutText().find("returned\n"), std::string::npos) << p.stdoutText();
        ASSERT_TRUE(window_->waitGone());
    }
}

INSTANTIATE_TEST_SUITE_P(, LoopReturn, allBackends(), backendCaseName);

}  // namespace
