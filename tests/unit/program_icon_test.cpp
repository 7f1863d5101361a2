/*
 * Checks the reading of a program icon from 32-bit words: width, height, then the pixels row by
 * row. A table covers sizes at and beyond the limits, and short or empty input follows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/program_icon.h"

namespace {

// The pixel count is independent of the size, so the data can be too short or too long. Each pixel
// holds its own index, which makes a shifted read visible.
std::vector<uint32_t> iconWords(uint32_t width, uint32_t height, size_t pixels) {
    std::vector<uint32_t> words{width, height};
    for (size_t i = 0; i < pixels; ++i)
        words.push_back(0xff000000u | uint32_t(i));
    return words;
}

TEST(ProgramIcon, SizeAndWordCountChecked) {
    // 257x1 has enough words and fails on its width alone. The largest size would wrap to a
    // product of 1 in 32 bits, and its 4 words would then seem enough.
    struct Case {
        uint32_t width, height;
        size_t pixels;  // words after the two of the size
        bool ok;
    } cases[] = {
        {16, 16, 256, true},
        {1, 1, 1, true},
        {256, 256, 65536, true},
        {16, 16, 300, true},  // more than needed: the rest is ignored
        {16, 16, 255, false}, // one pixel short
        {0, 16, 0, false},
        {16, 0, 0, false},
        {257, 1, 257, false},
        {0xffffffffu, 0xffffffffu, 4, false},  // a product that would overflow 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " +" + std::to_string(c.pixels));
        std::vector<uint32_t> words = iconWords(c.width, c.height, c.pixels);
        qw::ProgramIcon icon;
        std::string why;
        ASSERT_EQ(qw::readIcon(words.data(), words.size(), icon, why), c.ok) << why;
        if (c.ok) {
            EXPECT_EQ(icon.width, int(c.width));
            EXPECT_EQ(icon.pixels.size(), size_t(c.width) * c.height);
            EXPECT_EQ(icon.pixels.front(), words[2]);  // top-left pixel first
            // Pixels start at word 2, so the last of 256 is word 257, even when 300 were given.
            EXPECT_EQ(icon.pixels.back(), words[1 + icon.pixels.size()]);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
    qw::ProgramIcon icon;
    std::string why;
    // One word cannot hold both width and height.
    const uint32_t one = 16;
    EXPECT_FALSE(qw::readIcon(&one, 1, icon, why));
    EXPECT_FALSE(qw::readIcon(nullptr, 0, icon, why));
}

}  // namespace
