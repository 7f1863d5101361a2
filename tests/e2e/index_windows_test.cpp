// Colour-index windows through indexprobe: the queries, the colour map's
// edge values and warnings, and the pixels of unlit index drawing, of the
// clear index, of a copied map and of an RGBA window beside them; and
// through indexraster, raster drawing in the map's colours.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

class IndexWindows : public BackendTest {
protected:
    // The window `title`, the program's `number`-th, where the program put
    // it (moved there where the compositor places windows itself, so that
    // none covers another).
    std::optional<ScreenWindow> placed(const char* title, Rect place, int number) {
        auto w = desk.waitForWindow(title, place, number);
        if (w && !desk.differences().placesTopLevels && w->wayland() && !w->wayland()->moveTo(place.x, place.y))
            return std::nullopt;
        return w;
    }
};

TEST_P(IndexWindows, MapQueriesAndPixels) {
    Program& p = run("indexprobe");
    auto index = placed("indexprobe index", Rect{20, 20, 200, 100}, 1);
    auto copy = placed("indexprobe copy", Rect{20, 200, 200, 100}, 2);
    auto rgba = placed("indexprobe rgba", Rect{300, 20, 200, 100}, 3);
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
    // stderr is a pipe of its own: its last lines may come after stdout's.
    for (const char* warning : {"glutSetColor: index 256 is outside 0..255", "glutSetColor: index -1 is outside",
                                "glutGetColor: no component 3 of index 1", "glutGetColor: no component 0 of index 256",
                                "glutSetColor: window 3 is not a colour-index window"})
        EXPECT_TRUE(p.waitForStderr(warning)) << warning << "\n" << p.stderrText();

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

// Raster drawing in an index window takes the map's colours: text in the
// index latched at glRasterPos, a bitmap, an image through shift, offset and
// the I_TO_I map, and a copy of that image's colours. Geometry drawn after
// them is unchanged, and an RGBA window's raster drawing keeps its colours.
TEST_P(IndexWindows, RasterDrawingTakesTheMapsColours) {
    run("indexraster");
    auto index = placed("indexraster index", Rect{20, 20, 240, 120}, 1);
    auto rgba = placed("indexraster rgba", Rect{300, 20, 240, 120}, 2);
    ASSERT_TRUE(index && rgba);

    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, magenta{255, 0, 255},
        cyan{0, 255, 255}, white{255, 255, 255}, black{0, 0, 0};
    // Window coordinates have their origin at the bottom left.
    auto at = [](const Image& img, int x, int y) { return img.at(x, img.height() - 1 - y); };
    // The image's 10x10 blocks: row 0 holds indexes 1..4, row 1 4..1.
    const Rgb blocks[2][4] = {{red, green, blue, yellow}, {yellow, blue, green, red}};
    struct Check {
        const char* what;
        int x, y;
        Rgb colour;
    };
    std::vector<Check> checks = {{"glBitmap in index 6", 167, 17, cyan}, {"index 8 rectangle", 180, 80, white}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            checks.push_back({"index image block", 15 + 10 * col, 15 + 10 * row, blocks[row][col]});
            checks.push_back({"copied block", 65 + 10 * col, 45 + 10 * row, blocks[row][col]});
        }
    const Rect text{5, 0, 40, 30};
    Image img;
    ASSERT_TRUE(waitUntil([&] {
        img = index->grab();
        if (img.empty() || img.count(red, 0, text) < 10)
            return false;
        for (const Check& c : checks)
            if (at(img, c.x, c.y) != c.colour)
                return false;
        return true;
    })) << "text pixels in index 4: " << img.count(red, 0, text);
    EXPECT_EQ(img.count(magenta, 0, text), 0) << "text took the index set after glRasterPos";
    EXPECT_EQ(img.count(black, 0, text), 0) << "text drawn in index 0";
    EXPECT_EQ(img.count(cyan), 16 * 16);

    EXPECT_TRUE(waitUntil([&] {
        Image c = rgba->grab();
        return !c.empty() && at(c, 17, 17) == red && at(c, 50, 20) == green;
    })) << "the RGBA window's bitmap and image lost their colours";
}

INSTANTIATE_TEST_SUITE_P(, IndexWindows, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
