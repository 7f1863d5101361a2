// glutWarpPointer through warpprobe: a warp moves the pointer as the user
// would, so the window under its new place gets the crossing and the motion.
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

class WarpPointer : public BackendTest {
protected:
    // The entry, motion and passive lines printed since `mark`.
    std::vector<std::string> pointerLinesSince(size_t mark) const {
        std::vector<std::string> out;
        std::string since = probe_->stdoutSince(mark);
        for (size_t at = 0, end; (end = since.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = since.substr(at, end - at);
            for (const char* p : {"entry ", "motion ", "passive "})
                if (line.rfind(p, 0) == 0)
                    out.push_back(line);
        }
        return out;
    }
    Program* probe_ = nullptr;
};

TEST_P(WarpPointer, AWarpCrossesIntoTheWindowUnderItsNewPlaceAndMovesThere) {
    probe_ = &run("warpprobe");
    auto window = desk.waitForWindow("warpprobe", Rect{100, 100, 300, 200});
    ASSERT_TRUE(window) << probe_->stderrText();
    ASSERT_TRUE(probe_->waitForStdout("ready")) << probe_->stderrText();
    ASSERT_TRUE(window->activate());
    window->movePointer(20, 20);
    ASSERT_TRUE(probe_->waitForStdout("passive 1 20 20")) << probe_->stdoutText();

    struct Step {
        const char* key;
        std::vector<std::string> lines;  // what the warp gives
    } steps[] = {
        {"w", {"entry 1 0", "entry 2 1", "passive 2 50 40"}},  // into the subwindow
        {"o", {"entry 2 0"}},                                   // off every window: no motion of ours
        {"w", {"entry 2 1", "passive 2 50 40"}},                // back from outside
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        size_t mark = probe_->stdoutSize();
        desk.typeKey(s.key);
        ASSERT_TRUE(probe_->waitForStdoutAfter(mark, s.lines.back())) << probe_->stdoutSince(mark);
        EXPECT_EQ(pointerLinesSince(mark), s.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(, WarpPointer, bothBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
