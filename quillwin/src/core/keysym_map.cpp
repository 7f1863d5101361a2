// Keysym values are fixed by the X protocol; they are written out here so
// that backends without X can use them.
#include "keysym_map.h"

#include <quillwin/quillwin.h>

namespace qw {

namespace {

struct SpecialKey {
    unsigned long keysym;
    int special;
};

// Several keysyms may share one code: the keypad's arrows and paging keys report the same as the
// main ones, and Meta (0xffe7, 0xffe8) reports as Alt. Each keysym appears once, so the order of
// rows is free.
constexpr SpecialKey kSpecials[] = {
    {0xff51, GLUT_KEY_LEFT},      {0xff96, GLUT_KEY_LEFT},      {0xff52, GLUT_KEY_UP},
    {0xff97, GLUT_KEY_UP},        {0xff53, GLUT_KEY_RIGHT},     {0xff98, GLUT_KEY_RIGHT},
    {0xff54, GLUT_KEY_DOWN},      {0xff99, GLUT_KEY_DOWN},      {0xff55, GLUT_KEY_PAGE_UP},
    {0xff9a, GLUT_KEY_PAGE_UP},   {0xff56, GLUT_KEY_PAGE_DOWN}, {0xff9b, GLUT_KEY_PAGE_DOWN},
    {0xff50, GLUT_KEY_HOME},      {0xff95, GLUT_KEY_HOME},      {0xff57, GLUT_KEY_END},
    {0xff9c, GLUT_KEY_END},       {0xff63, GLUT_KEY_INSERT},    {0xff9e, GLUT_KEY_INSERT},
    {0xff7f, GLUT_KEY_NUM_LOCK},  {0xff58, GLUT_KEY_BEGIN},     {0xff9d, GLUT_KEY_BEGIN},
    {0xffe1, GLUT_KEY_SHIFT_L},   {0xffe2, GLUT_KEY_SHIFT_R},   {0xffe3, GLUT_KEY_CTRL_L},
    {0xffe4, GLUT_KEY_CTRL_R},    {0xffe9, GLUT_KEY_ALT_L},     {0xffe7, GLUT_KEY_ALT_L},
    {0xffea, GLUT_KEY_ALT_R},     {0xffe8, GLUT_KEY_ALT_R},     {0xfe03, GLUT_KEY_ALT_R},
    {0xffeb, GLUT_KEY_SUPER_L},   {0xffec, GLUT_KEY_SUPER_R},
};

// Keys whose keysym is not their character.
struct CharacterKey {
    unsigned long keysym;
    int key;
};

constexpr CharacterKey kCharacters[] = {
    {0xff08, 8},     // BackSpace
    {0xff09, '\t'},  // Tab
    {0xfe20, '\t'},  // ISO_Left_Tab: Shift+Tab is still the Tab key
    {0xff0d, '\r'},  // Return
    {0xff8d, '\r'},  // KP_Enter
    {0xff1b, 27},    // Escape
    {0xffff, 127},   // Delete
    {0xff9f, 127},   // KP_Delete
    {0xff80, ' '},   // KP_Space
    {0xffaa, '*'},   {0xffab, '+'}, {0xffad, '-'}, {0xffae, '.'}, {0xffaf, '/'}, {0xffbd, '='},
};

// The US layout's printable keys: unshifted face, shifted face.
constexpr char kShiftPairs[][2] = {
    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'}, {'7', '&'},
    {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'}, {'=', '+'}, {'[', '{'}, {']', '}'},
    {'\\', '|'}, {';', ':'}, {'\'', '"'}, {'`', '~'}, {',', '<'}, {'.', '>'}, {'/', '?'},
};

}  // namespace

// Either face of a key may come in, since the result depends on the key and on shift alone: '1'
// and '!' both give '!' with Shift and '1' without.
unsigned long keysymForShift(unsigned long keysym, bool shift) {
    if (keysym >= 'a' && keysym <= 'z')
        return shift ? keysym - 'a' + 'A' : keysym;
    if (keysym >= 'A' && keysym <= 'Z')
        return shift ? keysym : keysym - 'A' + 'a';
    // Each character is in one pair at most, so the first match is final. The casts give the char
    // values the unsigned range of keysyms.
    for (const auto& pair : kShiftPairs)
        if (keysym == static_cast<unsigned char>(pair[0]) || keysym == static_cast<unsigned char>(pair[1]))
            return static_cast<unsigned char>(pair[shift ? 1 : 0]);
    return keysym;
}

bool keysymToGlut(unsigned long keysym, int& key, int& special) {
    // Set before any lookup, so a false return leaves both at their "none" values and a match
    // fills in just one of them.
    key = -1;
    special = 0;
    // Keysyms of printable ASCII and, below, of upper Latin-1 equal their character codes. The
    // values between the two ranges match nothing and end in false.
    if (keysym >= 0x20 && keysym <= 0x7e) {
        key = int(keysym);
        return true;
    }
    if (keysym >= 0xa0 && keysym <= 0xff) {
        key = int(keysym);
        return true;
    }
    if (keysym >= 0xffb0 && keysym <= 0xffb9) {  // KP_0 .. KP_9
        // 0xffb5 gives '5', whatever the state of Num Lock.
        key = '0' + int(keysym - 0xffb0);
        return true;
    }
    for (const CharacterKey& c : kCharacters) {
        if (c.keysym == keysym) {
            key = c.key;
            return true;
        }
    }
    if (keysym >= 0xffbe && keysym <= 0xffc9) {  // F1 .. F12
        // Relies on the GLUT_KEY_F codes being consecutive: 0xffc0 is 2 past F1 and gives F3.
        special = GLUT_KEY_F1 + int(keysym - 0xffbe);
        return true;
    }
    // Keypad F1 to F4 report as the ordinary function keys, so a program can't tell them apart.
    if (keysym >= 0xff91 && keysym <= 0xff94) {  // KP_F1 .. KP_F4
        special = GLUT_KEY_F1 + int(keysym - 0xff91);
        return true;
    }
    for (const SpecialKey& s : kSpecials) {
        if (s.keysym == keysym) {
            special = s.special;
            return true;
        }
    }
    return false;
}

// Left and right keys give the same bit, so a caller tracking held modifiers can't tell from the
// bit which side was released. 0xfe03 gives 0 here although keysymToGlut reports it as the right
// Alt key.
int keysymModifier(unsigned long keysym) {
    switch (keysym) {
    case 0xffe1:
    case 0xffe2: return GLUT_ACTIVE_SHIFT;
    case 0xffe3:
    case 0xffe4: return GLUT_ACTIVE_CTRL;
    case 0xffe9:
    case 0xffea:
    case 0xffe7:
    case 0xffe8: return GLUT_ACTIVE_ALT;
    case 0xffeb:
    case 0xffec: return GLUT_ACTIVE_SUPER;
    default: return 0;
    }
}

}  // namespace qw
