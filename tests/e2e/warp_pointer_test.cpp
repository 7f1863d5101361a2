// glutWarpPointer through warpprobe: a warp moves the pointer as the user
// would, so the window under its new place gets the crossing and the motion.
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

class WarpPointer : public BackendTest {
protected:
    // The lines printed since `mark` that start with one of the prefixes.
    std::vector<std::string> pointerLinesSince(
        size_t mark, std::initializer_list<const char*> prefixes = {"entry ", "motion ", "passive "}) const {
        std::vector<std::string> out;
        std::string since = probe_->stdoutSince(mark);
        for (size_t at = 0, end; (end = since.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = since.substr(at, end - at);
            for (const char* p : prefixes)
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
    // A press that warps: its release was made before the warp, so it lands
    // where the press did, and the warp's motion follows.
    size_t mark = probe_->stdoutSize();
    window->movePointer(20, 20);
    ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "passive 1 20 20")) << probe_->stdoutSince(mark);
    mark = probe_->stdoutSize();
    window->click(1, 20, 20);
    ASSERT_TRUE(probe_->waitForStdoutAfter(mark, "passive 2 50 40")) << probe_->stdoutSince(mark);
    std::vector<std::string> want = {"passive 1 20 20", "mouse 1 0 0 20 20", "mouse 1 0 1 20 20", "entry 1 0", "entry 2 1",
                                     "passive 2 50 40"};
    EXPECT_EQ(pointerLinesSince(mark, {"mouse ", "entry ", "motion ", "passive "}), want);
}

INSTANTIATE_TEST_SUITE_P(, WarpPointer, bothBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
