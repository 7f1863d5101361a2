// End-to-end tests of stroke text through the strokeprobe test program,
// whose window shows "II\nI" and single characters at one unit per pixel:
// the strokes read back from the window must sit where the font's metrics
// put them.
#include "harness.h"

#include <cmath>
#include <string>
#include <vector>

using namespace qw::test;

namespace {

constexpr int kSize = 400;
constexpr double kUnit = 100.0 / 21;        // stroke units per Hershey unit
constexpr double kWidthI = 8 * kUnit;       // 'I': bounds -4..4
constexpr double kStemI = 4 * kUnit;        // its stem, from its left bound
constexpr double kCapTop = 21 * kUnit;      // 'I' spans the baseline to 100
constexpr double kLineHeight = 32 * kUnit;  // 152.38
constexpr double kOriginX = 20, kOriginY = 250;

bool bright(Rgb c) { return c.r > 128 && c.g > 128 && c.b > 128; }

// Centres of the bright runs across window row `y` (GL's y, up from the bottom).
std::vector<double> strokesAcross(const Image& img, int y) {
    std::vector<double> centres;
    const int row = kSize - 1 - y;
    for (int x = 0; x < img.width(); ++x) {
        if (!bright(img.at(x, row))) continue;
        int end = x;
        while (end + 1 < img.width() && bright(img.at(end + 1, row))) ++end;
        centres.push_back((x + end) / 2.0);
        x = end;
    }
    return centres;
}

// The bright run down column `x` through row `y`, as GL y from bottom to top.
std::pair<int, int> runThrough(const Image& img, int x, int y) {
    auto on = [&](int gy) { return gy >= 0 && gy < kSize && bright(img.at(x, kSize - 1 - gy)); };
    if (!on(y)) return {-1, -1};
    int bottom = y, top = y;
    while (on(bottom - 1)) --bottom;
    while (on(top + 1)) ++top;
    return {bottom, top};
}

std::string show(const std::vector<double>& v) {
    std::string s;
    for (double d : v) s += std::to_string(d) + " ";
    return s;
}

struct ModeCase {
    const char* arg;
    int charsAfterString;  // 'I's drawn on the second line after the string's own
};

class StrokeText : public BackendTest {};

TEST_P(StrokeText, StrokesLandWhereTheMetricsSayInEveryFeeding) {
    const ModeCase cases[] = {{"", 2}, {"attrib", 2}, {"core", 0}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string("mode '") + c.arg + "'");
        Program& p = run("strokeprobe", {.args = {c.arg}});
        auto w = desk.waitForWindow("strokeprobe", unplaced(kSize, kSize));
        ASSERT_TRUE(w) << p.stderrText();
        ASSERT_TRUE(p.waitForStdout("drawn\n")) << p.stderrText();
        const double line1 = kOriginY + kCapTop / 2, line2 = line1 - kLineHeight;
        // Line 1: "II", the second advanced by the first's width.
        std::vector<double> want1 = {kOriginX + kStemI, kOriginX + kWidthI + kStemI};
        // Line 2: the string's 'I' back at the start; then (not in a core
        // profile) 'I' where the string left the pen, codes 1 and 300 that
        // advance nothing, and 'I' again.
        std::vector<double> want2 = {kOriginX + kStemI};
        for (int i = 1; i <= c.charsAfterString; ++i) want2.push_back(kOriginX + kStemI + i * kWidthI);
        Image img;
        bool placed = waitUntil([&] {
            img = w->grab();
            auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
                if (got.size() != want.size()) return false;
                for (size_t i = 0; i < got.size(); ++i)
                    if (std::abs(got[i] - want[i]) > 1.0) return false;
                return true;
            };
            return near(strokesAcross(img, int(line1)), want1) && near(strokesAcross(img, int(line2)), want2);
        });
        EXPECT_TRUE(placed) << "line 1: " << show(strokesAcross(img, int(line1))) << "\nline 2: "
                            << show(strokesAcross(img, int(line2)));
        // The stems run from the baseline up the cap height; the newline
        // moved the second baseline down by exactly the font's height.
        const int stem = int(kOriginX + kStemI);
        for (double baseline : {kOriginY, kOriginY - kLineHeight}) {
            auto [bottom, top] = runThrough(img, stem, int(baseline + kCapTop / 2));
            EXPECT_NEAR(bottom, baseline, 1.5) << "baseline " << baseline;
            EXPECT_NEAR(top, baseline + kCapTop, 1.5) << "baseline " << baseline;
        }
        const std::string out = p.stdoutText();
        EXPECT_NE(out.find("state same\n"), std::string::npos) << out;
        EXPECT_NE(out.find("error 0x0\n"), std::string::npos) << out;
        if (std::string(c.arg) == "core") {
            EXPECT_EQ(p.stderrText(),
                      "strokeprobe: glutStrokeString: a core profile context has no fixed-function arrays; set "
                      "the attribute locations with glutSetVertexAttribCoord3 (nothing drawn)\n");
        } else {
            // The string left the modelview at the end of its last line.
            EXPECT_NE(out.find("after string 38.10 -152.38\n"), std::string::npos) << out;
            EXPECT_EQ(p.stderrText(), "strokeprobe: glutStrokeCharacter: unknown font 0x1234\n");
        }
        w->close();
        p.stop();
        // The next case finds its window by the same title.
        EXPECT_TRUE(w->waitGone());
    }
}

TEST_P(StrokeText, AStrokeCharacterBeforeGlutInitIsReportedAsMisuse) {
    Program& p = run("strokeprobe", {.args = {"early"}});
    EXPECT_EQ(p.waitForExit(), exitedWith(1));
    EXPECT_NE(p.stderrText().find("glutStrokeCharacter called before glutInit"), std::string::npos)
        << p.stderrText();
    EXPECT_EQ(p.stdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(, StrokeText, allBackends(), backendCaseName);

}  // namespace
