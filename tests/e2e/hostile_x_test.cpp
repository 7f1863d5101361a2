// Programs under faults from outside: other clients writing malformed
// properties, the window manager and the X server going away.
#include "harness.h"
#include "popup_menus.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "wm.h"

using namespace qw::test;

namespace {

// Replaces a property with `bytes` bytes of 0xEE in the given type and format,
// as any client on the display may.
void writeJunkProperty(Display* dpy, unsigned long window, const char* name, Atom type, int format, int bytes) {
    std::vector<unsigned char> junk(size_t(bytes), 0xEE);
    XChangeProperty(dpy, window, XInternAtom(dpy, name, False), type, format, PropModeReplace, junk.data(),
                    bytes * 8 / format);
    XSync(dpy, False);
}

constexpr Rgb kProbeBlue{0, 128, 255};

class HostileX : public DesktopTest {
protected:
    // Starts loopprobe and waits until its window shows its picture.
    Program& startProbe() {
        Program& p = run("loopprobe", {"return"});
        window_ = x.waitForWindow("loopprobe 1");
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        if (window_) {
            EXPECT_TRUE(waitUntil([&] { return window_->grab().dominant(Rect{0, 0, 200, 150}) == kProbeBlue; }));
        }
        return p;
    }
    // The program still answers a key press.
    void expectResponsive(Program& p, const char* key = "k", bool windowManagerUp = true) {
        ASSERT_TRUE(window_);
        if (windowManagerUp) {
            ASSERT_TRUE(window_->activate(kDefaultTimeout));
        } else {
            // Nobody to ask: take the focus as a window manager would.
            XSetInputFocus(x.display(), window_->id(), RevertToParent, CurrentTime);
            XSync(x.display(), False);
            ASSERT_TRUE(waitUntil([&] { return window_->hasFocus(); }));
        }
        size_t mark = p.stdoutSize();
        x.typeKey(key);
        EXPECT_TRUE(p.waitForStdoutAfter(mark, "key 1 " + std::to_string(int(key[0])))) << p.stdoutText();
    }
    std::optional<XWindow> window_;
};

// 8- and 16-bit lists where 32-bit items are expected: read as 32-bit items
// they run far past what the server sent.
struct JunkCase {
    const char* property;
    Atom type;
    int format;
    int bytes;
};

TEST_F(HostileX, MalformedWindowManagerPropertiesOnTheRootAreIgnored) {
    const JunkCase cases[] = {
        {"_NET_SUPPORTED", XA_ATOM, 8, 16384},
        {"_NET_SUPPORTED", XA_ATOM, 16, 16384},
        {"_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 8, 1},
        {"_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 16, 2},
    };
    for (const JunkCase& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " format " + std::to_string(c.format));
        writeJunkProperty(x.display(), DefaultRootWindow(x.display()), c.property, c.type, c.format, c.bytes);
        Program& p = run("loopprobe", {"return"});
        auto w = x.waitForWindow("loopprobe 1");
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(waitUntil([&] { return w->grab().dominant(Rect{0, 0, 200, 150}) == kProbeBlue; }));
        w->closeFromWindowManager();
        EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    }
}

TEST_F(HostileX, MalformedStateOnOurWindowIsIgnored) {
    Program& p = startProbe();
    // Our window gets a PropertyNotify for each and reads the state again.
    writeJunkProperty(x.display(), window_->id(), "_NET_WM_STATE", XA_ATOM, 8, 256);
    writeJunkProperty(x.display(), window_->id(), "_NET_WM_STATE", XA_ATOM, 16, 256);
    expectResponsive(p);
    EXPECT_TRUE(p.running());
    EXPECT_EQ(p.stderrText(), "");
}

// Sends winprobe one command and waits for its answer.
void command(Program& p, const std::string& line) {
    size_t mark = p.stdoutSize();
    ASSERT_TRUE(p.writeStdin(line + "\n"));
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "ok " + line + "\n")) << p.stdoutSince(mark);
}

TEST_F(HostileX, FrameExtentsPastAnyFrameAreIgnored) {
    Program& p = run("winprobe");
    auto w = x.waitForWindow("winprobe 1");
    ASSERT_TRUE(w) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("display 4 "));
    auto real = w->frameExtents();
    ASSERT_TRUE(real);
    const Atom extents = XInternAtom(x.display(), "_NET_FRAME_EXTENTS", False);
    int target = 100;
    for (long junk : {0x80000000L, 0xFFFFFFFFL, 16385L}) {
        SCOPED_TRACE(junk);
        long values[4] = {junk, junk, junk, junk};
        XChangeProperty(x.display(), w->id(), extents, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 4);
        XSync(x.display(), False);
        target += 20;
        size_t mark = p.stdoutSize();
        command(p, "move 1 " + std::to_string(target) + " 150");
        // Still the window manager's own frame, in the report and in the queries.
        EXPECT_TRUE(p.waitForStdoutAfter(mark, "position 1 " + std::to_string(target - real->left) + " " +
                                                   std::to_string(150 - real->top) + "\n"))
            << p.stdoutSince(mark);
        command(p, "query 1");
        EXPECT_NE(p.stdoutSince(mark).find(" frame " + std::to_string(real->left) + " " +
                                           std::to_string(real->top) + " "),
                  std::string::npos)
            << p.stdoutSince(mark);
        EXPECT_EQ(p.stdoutSince(mark).find("position 1 -"), std::string::npos) << p.stdoutSince(mark);
    }
    EXPECT_TRUE(p.running());
}

// The sizes winprobe's window 1 was told of in "reshape 1 W H" lines.
std::vector<std::pair<int, int>> reshapesOfWindow1(const std::string& text) {
    std::vector<std::pair<int, int>> sizes;
    for (size_t at = text.find("reshape 1 "); at != std::string::npos; at = text.find("reshape 1 ", at + 1)) {
        int width = 0, height = 0;
        if (std::sscanf(text.c_str() + at, "reshape 1 %d %d", &width, &height) == 2)
            sizes.emplace_back(width, height);
    }
    return sizes;
}

bool sizesWithinLimits(const std::vector<std::pair<int, int>>& sizes) {
    return std::all_of(sizes.begin(), sizes.end(), [](auto s) {
        return s.first >= 1 && s.first <= 16384 && s.second >= 1 && s.second <= 16384;
    });
}

TEST_F(HostileX, SizesFromOtherClientsStayWithinTheLimits) {
    Program& p = run("winprobe");
    auto w = x.waitForWindow("winprobe 1");
    ASSERT_TRUE(w) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("display 4 "));
    Display* dpy = x.display();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy, w->id(), &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMaxSize) && hints.max_width == 16384 && hints.max_height == 16384) << hints.flags;
    EXPECT_TRUE((hints.flags & PMinSize) && hints.min_width == 1 && hints.min_height == 1) << hints.flags;

    // Window-manager notices that say what no window can be.
    for (int side : {0, 60000, 65531}) {
        SCOPED_TRACE(side);
        size_t mark = p.stdoutSize();
        XEvent ev{};
        ev.xconfigure.type = ConfigureNotify;
        ev.xconfigure.event = ev.xconfigure.window = w->id();
        ev.xconfigure.x = 40;
        ev.xconfigure.y = 40;
        ev.xconfigure.width = side;
        ev.xconfigure.height = side;
        XSendEvent(dpy, w->id(), False, StructureNotifyMask, &ev);
        XSync(dpy, False);
        command(p, "query 1");
        std::string out = p.stdoutSince(mark);
        EXPECT_TRUE(sizesWithinLimits(reshapesOfWindow1(out))) << out;
        int width = 0, height = 0;
        size_t at = out.find("query 1 ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(out.c_str() + at, "query 1 at %*d %*d size %d %d", &width, &height), 2) << out;
        EXPECT_TRUE(sizesWithinLimits({{width, height}})) << out;
    }

    // Made larger than the renderer can draw, by another client: told of the
    // largest size and drawn within it, with or without a window manager.
    for (bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "managed" : "no window manager");
        if (!managed) {
            ASSERT_EQ(kill(x.windowManagerPid(), SIGKILL), 0);
            ASSERT_TRUE(waitUntil([&] { return !waitForWindowManager(dpy, Millis{50}); }));
            command(p, "reshape 1 320 240");
            ASSERT_TRUE(waitUntil([&] { return w->geometry().width == 320; }));
        }
        size_t mark = p.stdoutSize();
        XResizeWindow(dpy, w->id(), 32767, 32767);
        XSync(dpy, False);
        EXPECT_TRUE(p.waitForStdoutAfter(mark, "display 1 16384 16384")) << p.stdoutSince(mark);
        EXPECT_TRUE(waitUntil([&] { return w->geometry().width <= 16384 && w->geometry().height <= 16384; }));
        command(p, "query 1");
        EXPECT_TRUE(sizesWithinLimits(reshapesOfWindow1(p.stdoutSince(mark)))) << p.stdoutSince(mark);
        ASSERT_TRUE(p.running()) << p.stderrText();
    }
}

TEST_F(HostileX, LosingTheServerWithAMenuOpenEndsWithStatusOneAtOnce) {
    Program& p = run("menuprobe");
    ASSERT_TRUE(p.waitForStdout("ready"));
    auto w = x.waitForWindow("menuprobe");
    ASSERT_TRUE(w);
    // The pointer is grabbed while the menu is open.
    ASSERT_TRUE(pressMenu(x, *w, 3, 40, 30, "Alpha\nBeta\nMore"));
    x.stop();
    EXPECT_EQ(p.waitForExit(Millis{5000}), exitedWith(1));
    EXPECT_NE(p.stderrText().find("menuprobe: lost connection to the X server"), std::string::npos)
        << p.stderrText();
}

TEST_F(HostileX, TheProgramKeepsWorkingWhileTheWindowManagerIsKilledAndRestarted) {
    Program& p = startProbe();
    ASSERT_EQ(kill(x.windowManagerPid(), SIGKILL), 0);
    // Unmanaged for a while: the program goes on regardless.
    ASSERT_TRUE(waitUntil([&] { return !waitForWindowManager(x.display(), Millis{50}); }));
    expectResponsive(p, "a", false);

    char home[] = "/tmp/hostile_wm.XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    Program::Options options;
    options.args = {"--sm-disable"};
    options.env = {std::string("XDG_CONFIG_HOME=") + home, std::string("XDG_CACHE_HOME=") + home};
    Program& wm = run(findInPath("openbox"), options);
    ASSERT_TRUE(waitForWindowManager(x.display(), kDefaultTimeout, [&] { return wm.running(); }));
    // Managed again (framed, in normal state), still drawing and answering.
    EXPECT_TRUE(waitUntil([&] { return window_->wmState() == 1 && window_->frameExtents().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return window_->grab().dominant(Rect{0, 0, 200, 150}) == kProbeBlue; }));
    expectResponsive(p, "b");
    window_->closeFromWindowManager();
    EXPECT_TRUE(p.waitForStdout("close 1"));
    EXPECT_TRUE(p.waitForStdout("loop returned"));
    wm.stop();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

TEST_F(HostileX, ADeviceWriterVanishingMidLineCostsOnlyThatLine) {
    char dir[] = "/tmp/hostile_fifo.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string fifo = std::string(dir) + "/vdev";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Program& p = run("loopprobe", {"-vdev", fifo, "return"});
    window_ = x.waitForWindow("loopprobe 1");
    ASSERT_TRUE(window_) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("display 1 "));
    auto writeAndVanish = [&](const std::string& text) {
        int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
    };
    writeAndVanish("spaceball motion 1 2 3\nspaceball motion 4 5");  // gone before the line end
    ASSERT_TRUE(p.waitForStdout("spaceball motion 1 1 2 3"));
    writeAndVanish("spaceball motion 7 8 9\nspaceball motion 10 11 12\n");
    ASSERT_TRUE(p.waitForStdout("spaceball motion 1 10 11 12")) << p.stdoutText() << p.stderrText();
    // The torn line and the one it ran into are one bad line, reported once.
    EXPECT_EQ(p.stdoutText().find("spaceball motion 1 4 5"), std::string::npos);
    std::string err = p.stderrText();
    EXPECT_NE(err.find("line 2: "), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    expectResponsive(p);
    unlink(fifo.c_str());
    rmdir(dir);
}

// The loop never starves input, however busy the program keeps it.
TEST_F(HostileX, KeysArriveThroughTimerAndRedisplayStorms) {
    for (const char* storm : {"timers", "redisplay"}) {
        SCOPED_TRACE(storm);
        Program& p = run("stormprobe", {storm});
        ASSERT_TRUE(p.waitForStdout("ready"));
        auto w = x.waitForWindow("stormprobe");
        ASSERT_TRUE(w) << p.stderrText();
        ASSERT_TRUE(w->activate(kDefaultTimeout));
        // Typed until the storm is under way when the key arrives.
        const std::string expected = storm[0] == 't' ? "key 120 ticks many" : "key 120 ticks few frames many";
        EXPECT_TRUE(waitUntil([&] {
            size_t mark = p.stdoutSize();
            x.typeKey("x");
            return p.waitForStdoutAfter(mark, expected, Millis{2000});
        })) << p.stdoutText();
        x.typeKey("q");
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
    }
}

}  // namespace
