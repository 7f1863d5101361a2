#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/index_image.h"

namespace {

TEST(IndexTransfer, ShiftThenOffsetThenMap) {
    // Entries 0..15 hold 100 + entry: an entry read shows which one was picked.
    std::vector<float> map(16);
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = 100.0f + float(i);
    struct Case {
        double index;
        int shift, offset;
        bool mapped;
        double expected;
    } cases[] = {
        {3, 0, 0, false, 3},         // nothing set
        {3, 2, 1, false, 13},        // shift first: 3*4+1, not (3+1)*4
        {5, -1, 0, false, 2.5},      // a right shift keeps the fraction
        {5, -1, 1, true, 103},       // 2.5+1 selects entry 3
        {2.75, 1, 0, true, 105},     // float index: 5.5 selects entry 5
        {1, 4, 3, true, 103},        // 19 masked to the map's 16 entries
        {-3, 0, 0, true, 113},       // -3 in two's complement masks to 13
        {-3, -1, 0, true, 114},      // -1.5: integer part -2, masked to 14
        {7, 0, -10, false, -3},      // offsets may be negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " shift " << c.shift << " offset " << c.offset);
        qw::IndexTransfer t{c.shift, c.offset, c.mapped ? map : std::vector<float>{}};
        EXPECT_DOUBLE_EQ(qw::transferIndex(c.index, t), c.expected);
    }
}

// A 3x2 image of each type: indexes 1..6, rows padded to the unpack alignment.
template <typename T>
std::vector<unsigned char> packed(const std::vector<T>& values, std::size_t width, std::size_t stride) {
    std::vector<unsigned char> bytes(stride * (values.size() / width), 0xee);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::memcpy(&bytes[(i / width) * stride + (i % width) * sizeof(T)], &values[i], sizeof(T));
    return bytes;
}

TEST(IndexImage, UnpacksEachTypeWithAlignmentAndSkips) {
    struct Case {
        GLenum type;
        std::vector<unsigned char> bytes;
        std::vector<double> indexes = {1, 2, 3, 4, 5, 6};
    };
    const std::vector<Case> cases = {
        {GL_UNSIGNED_BYTE, packed<std::uint8_t>({1, 2, 3, 4, 5, 6}, 3, 4)},
        {GL_BYTE, packed<std::int8_t>({1, -2, 3, -4, 5, -128}, 3, 4), {1, -2, 3, -4, 5, -128}},
        {GL_UNSIGNED_SHORT, packed<std::uint16_t>({1, 2, 3, 4, 5, 65535}, 3, 8), {1, 2, 3, 4, 5, 65535}},
        {GL_SHORT, packed<std::int16_t>({1, 2, 3, 4, 5, -6}, 3, 8), {1, 2, 3, 4, 5, -6}},
        {GL_UNSIGNED_INT, packed<std::uint32_t>({1, 2, 3, 4, 5, 4000000000u}, 3, 12), {1, 2, 3, 4, 5, 4e9}},
        {GL_INT, packed<std::int32_t>({1, 2, 3, 4, 5, -6}, 3, 12), {1, 2, 3, 4, 5, -6}},
        {GL_FLOAT, packed<float>({1.5f, 2, 3, 4, 5, -6.25f}, 3, 12), {1.5, 2, 3, 4, 5, -6.25}},
        // Bits, most significant first, each row padded to 4 bytes.
        {GL_BITMAP, {0xa0, 0xee, 0xee, 0xee, 0x60, 0xee, 0xee, 0xee}, {1, 0, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<double> out;
        ASSERT_TRUE(qw::unpackIndexes(c.bytes.data(), 3, 2, c.type, qw::PixelUnpack{}, out));
        EXPECT_EQ(out, c.indexes);
        EXPECT_LE(*qw::indexImageExtent(3, 2, c.type, qw::PixelUnpack{}), c.bytes.size());
    }

    // A 2x1 window into a 4-wide image with one row and one pixel skipped,
    // at alignment 1; then the same shorts with their bytes swapped.
    qw::PixelUnpack skip{1, 4, 1, 1, false, false};
    const std::uint8_t bytes[8] = {0, 0, 0, 0, 10, 11, 12, 13};
    std::vector<double> out;
    ASSERT_TRUE(qw::unpackIndexes(bytes, 2, 1, GL_UNSIGNED_BYTE, skip, out));
    EXPECT_EQ(out, (std::vector<double>{11, 12}));
    EXPECT_EQ(qw::indexImageExtent(2, 1, GL_UNSIGNED_BYTE, skip), 7u);
    const unsigned char swapped[4] = {0x01, 0x02, 0xff, 0xff};
    ASSERT_TRUE(qw::unpackIndexes(swapped, 2, 1, GL_SHORT, {2, 0, 0, 0, true, false}, out));
    EXPECT_EQ(out, (std::vector<double>{0x0102, -1}));
    // Bits least significant first, starting three pixels in.
    const unsigned char bits[1] = {0x28};
    ASSERT_TRUE(qw::unpackIndexes(bits, 3, 1, GL_BITMAP, {1, 0, 0, 3, false, true}, out));
    EXPECT_EQ(out, (std::vector<double>{1, 0, 1}));
}

TEST(IndexImage, RefusesWhatGlRefuses) {
    std::vector<double> out;
    const unsigned char bytes[4] = {};
    for (GLenum type : {GLenum(GL_RGBA), GLenum(GL_UNSIGNED_INT_8_8_8_8), GLenum(GL_2_BYTES)}) {
        EXPECT_FALSE(qw::indexImageExtent(1, 1, type, {}));
        EXPECT_FALSE(qw::unpackIndexes(bytes, 1, 1, type, {}, out));
    }
    EXPECT_FALSE(qw::indexImageExtent(-1, 1, GL_UNSIGNED_BYTE, {}));
    EXPECT_FALSE(qw::indexImageExtent(1, 1, GL_UNSIGNED_BYTE, {3, 0, 0, 0, false, false}));
    EXPECT_FALSE(qw::indexImageExtent(1, 1, GL_UNSIGNED_BYTE, {4, -1, 0, 0, false, false}));
    EXPECT_EQ(qw::indexImageExtent(0, 5, GL_FLOAT, {}), 0u);
}

}  // namespace
