// turntable's frame-rate line: hundredths truncated, two fraction digits,
// a product that does not overflow 32 bits, and no division by zero.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../../programs/turntable/frame_rate.h"

namespace {

std::string rateText(int frames, int elapsedMs) {
    // The longest line expected below has 29 characters, so this buffer never cuts one.
    char text[64];
    formatFrameRate(text, sizeof text, frames, elapsedMs);
    return text;
}

// The rate is frames x 100000 / ms in hundredths: 1201 x 100000 / 20000 = 6005, printed as 60.05,
// where the fraction needs its leading zero.
TEST(TurntableFrameRate, PrintsHundredthsTruncatedWithTwoDigits) {
    struct Case {
        int frames, elapsedMs;
        const char* expected;
    } cases[] = {
        {123, 2000, "framerate: 61.50 fps\n"},
        {121, 2000, "framerate: 60.50 fps\n"},
        {1201, 20000, "framerate: 60.05 fps\n"},
        {2, 3000, "framerate: 0.66 fps\n"},   // 66.67 hundredths, truncated
        {0, 1500, "framerate: 0.00 fps\n"},
        {1, 1, "framerate: 1000.00 fps\n"},
        // 50000 frames x 100000 is far beyond 32 bits.
        {50000, 600000, "framerate: 83.33 fps\n"},
        {INT_MAX, 1000, "framerate: 2147483647.00 fps\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, rateText(c.frames, c.elapsedMs)) << c.frames << " frames in " << c.elapsedMs << " ms";
}

// Zero and negative times are both taken as 1 ms, so 2 frames in -5 ms give 2000.00.
TEST(TurntableFrameRate, LessThanAMillisecondCountsAsOne) {
    EXPECT_EQ("framerate: 1000.00 fps\n", rateText(1, 0));
    EXPECT_EQ("framerate: 3000.00 fps\n", rateText(3, 0));
    EXPECT_EQ("framerate: 2000.00 fps\n", rateText(2, -5));
}

// A size of 11 leaves room for the ten characters of "framerate:" and the terminating NUL. The 'x'
// just behind that range shows a write past the end.
TEST(TurntableFrameRate, ASmallBufferIsCutNotOverrun) {
    char text[12] = {};
    text[11] = 'x';
    formatFrameRate(text, 11, 123, 2000);
    EXPECT_STREQ("framerate:", text);
    EXPECT_EQ('x', text[11]);
}

}  // namespace
