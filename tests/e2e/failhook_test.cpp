// failhook: a user error handler takes over the toolkit's fatal error raised
// by a window request before glutInit.
#include <string>
#include <vector>

#include "harness.h"

#include <X11/Xlib.h>  // after the test framework, whose names its macros would clash with

namespace qw::test {
namespace {

// The four lines of the handler, in order, with the toolkit's own message
// directly after "myError:".
void expectHandlerOutput(Program& p) {
    auto status = p.waitForExit();
    ASSERT_TRUE(status.has_value()) << "failhook did not end";
    EXPECT_EQ(exitedWith(1), *status);
    EXPECT_EQ("", p.stdoutText());

    std::vector<std::string> lines = p.stderrLines();
    ASSERT_EQ(4u, lines.size()) << p.stderrText();
    EXPECT_EQ("myError: Entering user defined error handler", lines[0]);
    const std::string prefix = "myError:";
    ASSERT_EQ(prefix, lines[1].substr(0, prefix.size()));
    std::string message = lines[1].substr(prefix.size());
    EXPECT_NE(std::string::npos, message.find("glutCreateWindow")) << message;
    EXPECT_NE(std::string::npos, message.find("glutInit")) << message;
    EXPECT_NE(' ', message.empty() ? ' ' : message[0]) << "the message must follow the colon directly";
    EXPECT_EQ("myError: Calling glutExit()", lines[2]);
    EXPECT_EQ("myError: Exit-ing handler routine", lines[3]);
    EXPECT_EQ('\n', p.stderrText().back());
}

// Counts the top-level windows created while it watches, from a connection
// of its own: the program has ended (and its windows gone) when we look.
class CreationWatch {
public:
    explicit CreationWatch(const XServer& x) : dpy_(XOpenDisplay(x.displayName().c_str())) {
        if (dpy_) {
            XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
            XSync(dpy_, False);
        }
    }
    ~CreationWatch() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    int created() {
        XSync(dpy_, False);
        int n = 0;
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            n += ev.type == CreateNotify;
        }
        return n;
    }

private:
    Display* dpy_;
};

class Failhook : public DesktopTest {};

TEST_F(Failhook, HandlerReportsTheEarlyWindowRequestAndExits) {
    CreationWatch watch(x);
    ASSERT_TRUE(watch.ok());
    Program& p = run("failhook");
    expectHandlerOutput(p);
    EXPECT_EQ(0, watch.created()) << "failhook must never open a window";
}

TEST(FailhookWithoutDisplay, FailsTheSameWayBeforeAnyConnection) {
    Program p("failhook", Program::Options{});
    expectHandlerOutput(p);
}

}  // namespace
}  // namespace qw::test
