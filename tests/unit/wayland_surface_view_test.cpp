// Where the Wayland backend shows a subsurface (the compositor does not clip
// it to its parent), and how surface positions reach the program.
#include <gtest/gtest.h>

#include "wayland/surface_view.h"

namespace {

using qw::wayland::Area;
using qw::wayland::placeSubsurface;
using qw::wayland::SurfaceView;

TEST(WaylandSubsurface, CroppedToEveryAncestorAndPlacedFromTheParentsShownCorner) {
    struct Case {
        const char* what;
        std::vector<Area> chain;  // window, parent, ..., top-level
        Area source;
        int x, y;
        bool whole;
    } cases[] = {
        {"inside its parent", {{10, 20, 50, 40}, {0, 0, 300, 300}}, {0, 0, 50, 40}, 10, 20, true},
        {"past the right and bottom edges", {{280, 290, 50, 40}, {0, 0, 300, 300}}, {0, 0, 20, 10}, 280, 290, false},
        {"past the left and top edges", {{-10, -5, 50, 40}, {0, 0, 300, 300}}, {10, 5, 40, 35}, 0, 0, false},
        {"wholly outside", {{400, 10, 50, 40}, {0, 0, 300, 300}}, {0, 0, 0, 0}, 400, 10, false},
        // The grandparent cuts what the parent does not: its right edge is at 100.
        {"inside its parent, outside the grandparent",
         {{50, 10, 40, 40}, {40, 0, 200, 200}, {0, 0, 100, 100}},
         {0, 0, 10, 40},
         50,
         10,
         false},
        // The parent itself is cropped at its left (it starts at -30): the
        // child's corner is placed from the parent's first shown column.
        {"in a parent cropped on the left", {{40, 0, 20, 20}, {-30, 0, 100, 100}, {0, 0, 200, 200}}, {0, 0, 20, 20},
         10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = placeSubsurface(c.chain);
        if (c.source.empty()) {
            EXPECT_TRUE(p.source.empty());
        } else {
            EXPECT_EQ(p.source, c.source) << p.source.x << "," << p.source.y << " " << p.source.width << "x"
                                          << p.source.height;
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
        }
        EXPECT_EQ(p.whole, c.whole);
    }
}

TEST(WaylandSurfaceView, PositionsReachTheProgramPastTheCropAndInTheModesScale) {
    struct Case {
        const char* what;
        SurfaceView view;
        double sx, sy;
        int x, y;
    } cases[] = {
        {"plain", {}, 12.7, 30.2, 12, 30},
        {"cropped at 10, 5", {10, 5, 1, 1, 1, 1}, 0.0, 3.5, 10, 8},
        // An 800x600 mode shown on a 1280x1024 output.
        {"game mode, corner", {0, 0, 800, 600, 1280, 1024}, 0.0, 0.0, 0, 0},
        {"game mode, middle", {0, 0, 800, 600, 1280, 1024}, 640.0, 512.0, 400, 300},
        {"game mode, last pixel", {0, 0, 800, 600, 1280, 1024}, 1279.9, 1023.9, 799, 599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x = -1, y = -1;
        qw::wayland::surfaceToProgram(c.view, c.sx, c.sy, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// A device stream's pointer goes the other way: every program pixel must
// come back as itself, whichever way the mode scales and past the crop.
TEST(WaylandSurfaceView, ProgramPositionsGoToSurfacePositionsThatComeBack) {
    const SurfaceView views[] = {
        {},
        {10, 5, 1, 1, 1, 1},
        {0, 0, 800, 600, 1280, 1024},  // shown larger
        {0, 0, 1280, 1024, 800, 600},  // shown smaller
        {0, 0, 5, 5, 3, 3},  // a factor the floor meets from below at a pixel's edge
    };
    for (const SurfaceView& v : views)
        for (int x = v.offsetX; x < v.offsetX + 40; ++x) {
            SCOPED_TRACE(::testing::Message() << "drawn " << v.drawnWidth << " shown " << v.shownWidth << ", x " << x);
            double sx = -1, sy = -1;
            qw::wayland::programToSurface(v, x, x / 2 + v.offsetY, sx, sy);
            int bx = -1, by = -1;
            qw::wayland::surfaceToProgram(v, sx, sy, bx, by);
            ASSERT_EQ(bx, x);
            ASSERT_EQ(by, x / 2 + v.offsetY);
        }
}

}  // namespace
