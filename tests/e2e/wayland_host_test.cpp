// The Wayland desktop of the harness: sway starts as its own user and goes
// without a trace, and a native client (wlprobe, made with GLFW, so these
// tests do not depend on the toolkit) is found, measured, drawn, typed at,
// pointed at and closed as a person would.

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"

using namespace qw::test;
namespace fs = std::filesystem;

namespace {

const Rgb kIdle{0, 0, 128};
const Rgb kHeld{0, 255, 0};

class WaylandHost : public ::testing::Test {
 protected:
  Desktop desk{Backend::Wayland};
};

}  // namespace

TEST(SwayHarness, RunsAsItsOwnUserAndLeavesNothingBehind) {
  std::optional<Sway> sway;
  sway.emplace();
  const std::string socket = sway->socketPath();
  const pid_t pid = sway->pid();
  struct stat st {};
  ASSERT_EQ(stat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(socket.front(), '/') << "clients get the socket's full path";
  if (geteuid() == 0) {
    const passwd* pw = getpwnam(Sway::kUser);
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(st.st_uid, pw->pw_uid) << "sway refuses root: it runs as " << Sway::kUser;
  }
  EXPECT_EQ(sway->output(), (Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(sway->xDisplay().empty());
  const fs::path dir = fs::path(socket).parent_path();
  sway->stop();
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(WaylandHost, FindsMeasuresAndGrabsANativeWindow) {
  Program& probe = desk.run("wlprobe", {.args = {"probe window"}});
  auto w = desk.waitForWindow("probe window", Rect{});
  ASSERT_TRUE(w.has_value());
  ASSERT_TRUE(probe.waitForStdout("shown 320 240"));
  ASSERT_NE(w->wayland(), nullptr);
  EXPECT_EQ(w->geometry(), (Rect{(1280 - 320) / 2, (1024 - 240) / 2, 320, 240})) << "sway centres floating windows";
  ASSERT_TRUE(waitUntil([&] { return w->grab().count(kIdle, 2) == 320 * 240; }));
  Image screen = desk.grabScreen();
  EXPECT_EQ(screen.width(), 1280);
  EXPECT_EQ(screen.count(kIdle, 2), 320 * 240);
}

TEST_F(WaylandHost, PointerMovesClicksAndScrollsInWindowCoordinates) {
  Program& probe = desk.run("wlprobe", {.args = {"pointer probe"}});
  auto w = desk.waitForWindow("pointer probe", Rect{});
  ASSERT_TRUE(w && probe.waitForStdout("shown"));
  // The first move brings the pointer in: an enter, which GLFW does not report.
  // sway lists a window before it takes input where listed: moved again
  // until the motion arrives.
  EXPECT_TRUE(waitUntil([&] {
    w->movePointer(5, 5);
    w->movePointer(40, 30);
    return probe.waitForStdout("motion 40 30\n", Millis{200});
  }));
  size_t mark = probe.stdoutSize();
  w->press(1, 100, 50);
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "button 1 press"));
  EXPECT_TRUE(waitUntil([&] { return w->grab().dominant() == kHeld; }));
  w->release(1);
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "button 1 release"));
  EXPECT_TRUE(waitUntil([&] { return w->grab().dominant() == kIdle; }));
  mark = probe.stdoutSize();
  w->click(3, 10, 10);
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "button 2 press"));  // GLFW's button 2 is the right one
  mark = probe.stdoutSize();
  w->scroll(1, 20, 20);
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "scroll 0 1"));
  mark = probe.stdoutSize();
  w->scroll(-1, 20, 20);
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "scroll 0 -1"));
}

TEST_F(WaylandHost, KeysArriveThroughWtypeAndHeldKeysAreLetGo) {
  Program& probe = desk.run("wlprobe", {.args = {"key probe"}});
  auto w = desk.waitForWindow("key probe", Rect{});
  ASSERT_TRUE(w && probe.waitForStdout("shown"));
  ASSERT_TRUE(w->activate());
  desk.typeKey("a");
  EXPECT_TRUE(probe.waitForStdout("key a press\nchar a\nkey a release\n"));
  size_t mark = probe.stdoutSize();
  desk.typeKey("A");
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "key A press shift\nchar A\nkey A release shift\n"));
  mark = probe.stdoutSize();
  desk.typeText("+q");
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "char +\n"));
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "char q\n"));
  mark = probe.stdoutSize();
  desk.keyDown("z");
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "key z press\n"));
  EXPECT_EQ(probe.stdoutSince(mark).find("release"), std::string::npos);
  desk.keyUp("z");
  EXPECT_TRUE(probe.waitForStdoutAfter(mark, "key z release\n"));
  EXPECT_THROW(desk.typeKey("NoSuchKeyName"), std::invalid_argument);
}

TEST_F(WaylandHost, CloseIsTheCompositorsCloseRequest) {
  Program& probe = desk.run("wlprobe", {.args = {"close probe"}});
  auto w = desk.waitForWindow("close probe", Rect{});
  ASSERT_TRUE(w && probe.waitForStdout("shown"));
  w->close();
  EXPECT_TRUE(probe.waitForStdout("close\n"));
  EXPECT_EQ(probe.waitForExit(), exitedWith(0));
  EXPECT_TRUE(w->wayland()->waitGone());
}
