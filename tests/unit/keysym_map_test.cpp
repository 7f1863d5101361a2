// Keysyms turned into what a program is told, for backends without X.
#include <gtest/gtest.h>
#include <quillwin/quillwin.h>

#include "core/keysym_map.h"

namespace qw {
namespace {

// Checks the two keysym lookups row by row, with no display needed. One turns a keysym into either
// a character code or a special-key code, with -1 as the character when the key is special. The
// other gives the keysym the same physical key yields with or without Shift.
TEST(KeysymMap, KeysBecomeCharactersOrSpecialCodes) {
    struct Case {
        unsigned long keysym;
        int key, special;
    } cases[] = {
        {'a', 'a', 0},        {'~', '~', 0},   {0xff0d, '\r', 0},           {0xff1b, 27, 0},
        {0xffff, 127, 0},     {0xff08, 8, 0},  {0xffbe, -1, GLUT_KEY_F1},   {0xffc9, -1, GLUT_KEY_F12},
        {0xff51, -1, GLUT_KEY_LEFT},           {0xff56, -1, GLUT_KEY_PAGE_DOWN},
        {0xffe1, -1, GLUT_KEY_SHIFT_L},        {0xffe4, -1, GLUT_KEY_CTRL_R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        // 99 is a result no row expects, so a lookup that returns true without writing its output
        // fails.
        int key = 99, special = 99;
        ASSERT_TRUE(keysymToGlut(c.keysym, key, special));
        EXPECT_EQ(key, c.key);
        if (c.key < 0) {
            EXPECT_EQ(special, c.special);
        }
    }
    int key = 0, special = 0;
    EXPECT_FALSE(keysymToGlut(0x1008ff13, key, special)) << "a volume key is nothing a program is told";
}

// Rows start from either face: '!' without Shift must give '1', just as '1' with Shift gives '!'.
// Space and 0xff0d have one face and come back unchanged.
TEST(KeysymMap, ShiftPicksTheFaceOfTheSameKey) {
    struct Case {
        unsigned long keysym;
        unsigned long plain, shifted;
    } cases[] = {
        {'a', 'a', 'A'}, {'A', 'a', 'A'}, {'1', '1', '!'}, {'!', '1', '!'}, {'/', '/', '?'},
        {'\'', '\'', '"'}, {'\\', '\\', '|'}, {' ', ' ', ' '}, {0xff0d, 0xff0d, 0xff0d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(keysymForShift(c.keysym, false), c.plain);
        EXPECT_EQ(keysymForShift(c.keysym, true), c.shifted);
    }
}

}  // namespace
}  // namespace qw
