/*
 * Checks colour-index mode without a window: storing colours in a 256-entry map, turning a float
 * index into an entry, and lighting that yields an index instead of a colour. The map tests write
 * through set and read back through get, one component at a time. The lighting test calls litIndex
 * with a material's ambient, diffuse and specular indexes, then the diffuse and specular sums.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/color_index.h"

namespace {

TEST(Colormap, SetClampsAndRefusesOutsideIndexes) {
    qw::Colormap map;
    EXPECT_EQ(map.get(7, 0), 0.0f);  // black at first
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int index;
        float r, g, b;
        bool ok;
        // Left at zero in the refused cases, where the loop skips the comparison.
        float er = 0, eg = 0, eb = 0;
    } cases[] = {
        {0, 0.25f, 0.5f, 1.0f, true, 0.25f, 0.5f, 1.0f},
        {255, 2.0f, -1.0f, nan, true, 1.0f, 0.0f, 0.0f},
        {128, std::numeric_limits<float>::infinity(), 0.5f, 0.0f, true, 1.0f, 0.5f, 0.0f},
        {256, 1, 1, 1, false},
        {-1, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(map.set(c.index, c.r, c.g, c.b), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(map.get(c.index, 0), c.er);
        EXPECT_EQ(map.get(c.index, 1), c.eg);
        EXPECT_EQ(map.get(c.index, 2), c.eb);
    }
    // Stored components are clamped to 0..1, so -1 cannot be mistaken for a colour.
    EXPECT_EQ(map.get(256, 0), -1.0f);
    EXPECT_EQ(map.get(-1, 0), -1.0f);
    EXPECT_EQ(map.get(0, 3), -1.0f);
    EXPECT_EQ(map.get(0, -1), -1.0f);
}

TEST(Colormap, EntryIsIntegerPartModuloSize) {
    // The index is rounded down before wrapping: -0.5 becomes -1 and wraps to 255, where
    // truncation would give 0. 300.5 becomes 300 - 256 = 44.
    struct Case {
        float index;
        int entry;
    } cases[] = {{0.0f, 0}, {95.9f, 95}, {255.99f, 255}, {256.0f, 0}, {300.5f, 44}, {-0.5f, 255}, {-256.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(qw::colormapEntry(c.index), c.entry) << c.index;
    EXPECT_EQ(qw::colormapEntry(std::numeric_limits<float>::quiet_NaN()), 0);
}

// palettelit's ramps: sphere 0, 95, 127 (red), torus 128, 223, 255 (blue).
TEST(ColorIndexLighting, StaysInsideEachRamp) {
    struct Material {
        float a, d, s;
    } materials[] = {{0, 95, 127}, {128, 223, 255}};
    for (const Material& m : materials) {
        SCOPED_TRACE(m.a);
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 0, 0), m.a);      // unlit side: ambient index
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 1, 0), m.d);      // full diffuse: diffuse index
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 0.5f, 0), m.a + 0.5f * (m.d - m.a));
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 1, 1), m.s);      // highlight: specular index
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 0.8f, 3.0f), m.s);  // s clamped to 1
        // Several lights can sum past 1 in diffuse: never past the specular index.
        EXPECT_FLOAT_EQ(qw::litIndex(m.a, m.d, m.s, 2.5f, 0), m.s);
        // Specular 0.5 halves the diffuse share: for the first ramp 0.5 * 95 + 0.5 * 127 = 111,
        // between 95 and 127.
        float mid = qw::litIndex(m.a, m.d, m.s, 1, 0.5f);
        EXPECT_FLOAT_EQ(mid, m.a + 0.5f * (m.d - m.a) + 0.5f * (m.s - m.a));
        EXPECT_GT(mid, m.d);
        EXPECT_LT(mid, m.s);
    }
}

}  // namespace
