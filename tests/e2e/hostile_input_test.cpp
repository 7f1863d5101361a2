// Programs given hostile or careless input: option values, device streams
// and display names that must be refused plainly, never crash or hang.
#include "harness.h"

#include <string>
#include <vector>

using namespace qw::test;

namespace {

class HostileInput : public DesktopTest {};

TEST_F(HostileInput, GeometryPastWhatXAndTheRendererTakeIsRefusedWithAWarning) {
    // Each once hung, crashed in the GL library, wrapped or overflowed.
    const char* values[] = {"65536x65536", "32767x100", "65537x65537+0+0", "+2147483647+0",
                            "-2147483647-2147483647", "16385x16385"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        Program& p = run("loopprobe", {"-geometry", value, "return"});
        auto w = x.waitForWindow("loopprobe 1");
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(p.waitForStderr(std::string("invalid -geometry value '") + value + "'")) << p.stderrText();
        // The settings made before glutInit stand.
        EXPECT_TRUE(p.waitForStdout("display 1 200 150 at 40 30")) << p.stdoutText();
        EXPECT_EQ(w->geometry(), (Rect{40, 30, 200, 150}));
        w->closeFromWindowManager();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
    }
}

TEST_F(HostileInput, ASingleBufferedPictureShowsWithoutTheProgramFlushing) {
    // A careless program: single-buffered, and its display never flushes.
    Program& p = run("loopprobe", {"exit", "1", "single"});
    auto w = x.waitForWindow("loopprobe 1");
    ASSERT_TRUE(w) << p.stderrText();
    EXPECT_TRUE(waitUntil([&] { return w->grab().dominant(Rect{0, 0, 200, 150}) == Rgb{0, 128, 255}; }));
}

}  // namespace
