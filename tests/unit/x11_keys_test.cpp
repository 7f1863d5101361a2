// Keysym translation of the X11 backend: which keys are characters, which are
// special keys, and with which codes.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "quillwin/quillwin.h"
#include "x11/x11_keys.h"

namespace {

using qw::x11::characterCode;
using qw::x11::specialKeyCode;

struct SpecialCase {
    unsigned long keysym;
    int code;
};

TEST(X11Keys, SpecialKeysMapToPublishedCodes) {
    const SpecialCase cases[] = {
        {XK_F1, GLUT_KEY_F1},           {XK_F10, GLUT_KEY_F10},         {XK_F12, GLUT_KEY_F12},
        {XK_KP_F4, GLUT_KEY_F4},        {XK_Left, GLUT_KEY_LEFT},       {XK_Up, GLUT_KEY_UP},
        {XK_Right, GLUT_KEY_RIGHT},     {XK_Down, GLUT_KEY_DOWN},       {XK_Prior, GLUT_KEY_PAGE_UP},
        {XK_Next, GLUT_KEY_PAGE_DOWN},  {XK_Home, GLUT_KEY_HOME},       {XK_End, GLUT_KEY_END},
        {XK_Insert, GLUT_KEY_INSERT},   {XK_Num_Lock, GLUT_KEY_NUM_LOCK}, {XK_Begin, GLUT_KEY_BEGIN},
        {XK_KP_Begin, GLUT_KEY_BEGIN},  {XK_KP_Left, GLUT_KEY_LEFT},    {XK_KP_Next, GLUT_KEY_PAGE_DOWN},
        {XK_KP_Insert, GLUT_KEY_INSERT}, {XK_Shift_L, GLUT_KEY_SHIFT_L}, {XK_Shift_R, GLUT_KEY_SHIFT_R},
        {XK_Control_L, GLUT_KEY_CTRL_L}, {XK_Control_R, GLUT_KEY_CTRL_R}, {XK_Alt_L, GLUT_KEY_ALT_L},
        {XK_Alt_R, GLUT_KEY_ALT_R},     {XK_Meta_L, GLUT_KEY_ALT_L},    {XK_ISO_Level3_Shift, GLUT_KEY_ALT_R},
        {XK_Super_L, GLUT_KEY_SUPER_L}, {XK_Super_R, GLUT_KEY_SUPER_R},
    };
    for (const auto& c : cases) EXPECT_EQ(specialKeyCode(c.keysym), c.code) << "keysym 0x" << std::hex << c.keysym;
}

TEST(X11Keys, CharacterKeysAreNotSpecial) {
    // Keys that produce a character (Delete included) and keys beyond the
    // published set must not be reported as special keys.
    const unsigned long plain[] = {XK_a,   XK_A,    XK_Delete,   XK_Escape, XK_Tab, XK_Return,
                                   XK_KP_4, XK_KP_Enter, XK_F13, XK_Caps_Lock, XK_Print, 0};
    for (unsigned long sym : plain)
        EXPECT_EQ(specialKeyCode(sym), 0) << "keysym 0x" << std::hex << sym;
}

struct CharCase {
    unsigned long keysym;
    const char* text;  // what the lookup produced
    int length;
    int expected;
};

TEST(X11Keys, CharacterCodes) {
    const CharCase cases[] = {
        {XK_a, "a", 1, 'a'},
        {XK_A, "A", 1, 'A'},
        {XK_a, "\x01", 1, 1},             // Ctrl+A as the lookup gives it
        {XK_2, "\0", 1, 0},               // Ctrl+2: a NUL character is still a character
        {XK_Escape, "\x1b", 1, 27},
        {XK_Delete, "\x7f", 1, 127},
        {XK_eacute, "\xe9", 1, 0xe9},     // Latin-1 above 127 stays unsigned
        {XK_KP_4, "4", 1, '4'},
        {XK_ISO_Left_Tab, "", 0, '\t'},   // Shift+Tab
        {XK_KP_Delete, "", 0, 127},
        {XK_b, "", 0, 'b'},               // Latin-1 keysym without text
        {XK_F1, "", 0, -1},
        {XK_Left, "", 0, -1},
        {XK_Shift_L, "", 0, -1},
        {XK_Greek_alpha, "", 0, -1},      // not representable in Latin-1
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterCode(c.keysym, c.text, c.length), c.expected) << "keysym 0x" << std::hex << c.keysym;
}

}  // namespace
