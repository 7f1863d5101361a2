// Programs under faults from outside: other clients writing malformed
// properties, the window manager and the X server going away.
#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>

#include <string>
#include <vector>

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
    void expectResponsive(Program& p, const char* key = "k") {
        ASSERT_TRUE(window_ && window_->activate(kDefaultTimeout));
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

}  // namespace
