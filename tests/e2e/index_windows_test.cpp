// Colour-index windows through indexprobe: the queries, the colour map's
// edge values and warnings, and the pixels of unlit index drawing, of the
// clear index, of a copied map and of an RGBA window beside them.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace qw::test {
namespace {

TEST(IndexWindowsFixture, Dummy) {}

class IndexWindows : public DesktopTest {};

TEST_F(IndexWindows, MapQueriesAndPixels) {
    Program& p = run("indexprobe");
    auto index = x.waitForWindow("indexprobe index");
    auto copy = x.waitForWindow("indexprobe copy");
    auto rgba = x.waitForWindow("indexprobe rgba");
    ASSERT_TRUE(index && copy && rgba);
    ASSERT_TRUE(p.waitForStdout("rgba window"));
    EXPECT_EQ(p.stdoutText(),
              "possible 1\n"
              "rgba 0 buffer 8 colormap 256\n"
              "black at first 0 0 0\n"
              "clamped 1 0 0\n"
              "bad reads -1 -1\n"
              "copied 1\n"
              "rgba window 1 colormap 0\n");
    std::string err = p.stderrText();
    for (const char* warning : {"glutSetColor: index 256 is outside 0..255", "glutSetColor: index -1 is outside",
                                "glutGetColor: no component 3 of index 1", "glutGetColor: no component 0 of index 256",
                                "glutSetColor: window 3 is not a colour-index window"})
        EXPECT_NE(err.find(warning), std::string::npos) << warning << "\n" << err;

    const Rgb green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};
    EXPECT_TRUE(waitUntil([&] {
        Image img = index->grab();
        return !img.empty() && img.at(50, 50) == green && img.at(150, 50) == blue && img.at(100, 3) == yellow &&
               img.at(3, 50) == yellow;
    })) << "index 2, index 259.75 and clear index 7 do not show green, blue and yellow";
    EXPECT_TRUE(waitUntil([&] {
        Image img = copy->grab();
        return !img.empty() && img.count(green) == img.width() * img.height();
    })) << "the copied map's entry 2 is not the clear colour";
    EXPECT_TRUE(waitUntil([&] {
        Image img = rgba->grab();
        Rgb c = img.empty() ? black : img.at(100, 50);
        return c.r > 150 && c.g == 0 && c.b == 0 && img.at(2, 2) == black;
    })) << "the RGBA window's material did not reach GL";
}

}  // namespace
}  // namespace qw::test
