/*
 * Runs a table of mode strings through qw::parseGameModeString and checks whether each is accepted
 * and, where it is, the four numbers read, with -1 standing for a part the string leaves out.
 */
#include <gtest/gtest.h>

#include "core/game_mode.h"

namespace {

struct Case {
    const char* text;
    bool ok;
    int width = 0, height = 0, bpp = 0, hz = 0;
};

TEST(GameModeString, ReadsEachOptionalPart) {
    const Case cases[] = {
        {"640x480:16@60", true, 640, 480, 16, 60},
        {"1024x768", true, 1024, 768, -1, -1},
        {":32", true, -1, -1, 32, -1},
        {"@75", true, -1, -1, -1, 75},
        {"800x600@72", true, 800, 600, -1, 72},
        {"", false},
        {"640x", false},
        {"640x480:", false},
        {"640x480@60junk", false},
        {"0x480", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qw::GameModeRequest r;
        ASSERT_EQ(qw::parseGameModeString(c.text, r), c.ok);
        // A refused string's fields are not compared; its table row leaves them at 0.
        if (!c.ok)
            continue;
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.bitsPerPixel, c.bpp);
        EXPECT_EQ(r.refreshRate, c.hz);
    }
}

}  // namespace
