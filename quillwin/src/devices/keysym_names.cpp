/*
 * Turns a key name into its X keysym. A single printable character is answered directly from its
 * ASCII code; a longer name is found by binary search in a constant table, and a name in neither
 * gives nullopt. The search relies on the table being in byte order, which a static_assert checks
 * at compile time, so an entry can only be added at its sorted place. Nothing here changes at run
 * time and nothing is allocated.
 */
#include "keysym_names.h"

#include <algorithm>
#include <iterator>

namespace qw::vdev {

namespace {

// The name views a string literal, so it stays valid for the whole run. Names must be unique, but
// keysyms need not be: Page_Up and Prior both give 0xff55.
struct NamedKeysym {
    std::string_view name;
    unsigned long keysym;
};

// Values from the X protocol's keysym list; sorted by name for the search.
// Letters and digits need no entry: a single character is its own keysym.
constexpr NamedKeysym kNamedKeysyms[] = {
    {"Alt_L", 0xffe9},
    {"Alt_R", 0xffea},
    {"BackSpace", 0xff08},
    {"Begin", 0xff58},
    {"Break", 0xff6b},
    {"Cancel", 0xff69},
    {"Caps_Lock", 0xffe5},
    {"Clear", 0xff0b},
    {"Control_L", 0xffe3},
    {"Control_R", 0xffe4},
    {"Delete", 0xffff},
    {"Down", 0xff54},
    {"End", 0xff57},
    {"Escape", 0xff1b},
    {"Execute", 0xff62},
    {"F1", 0xffbe},
    {"F10", 0xffc7},
    {"F11", 0xffc8},
    {"F12", 0xffc9},
    {"F13", 0xffca},
    {"F14", 0xffcb},
    {"F15", 0xffcc},
    {"F16", 0xffcd},
    {"F17", 0xffce},
    {"F18", 0xffcf},
    {"F19", 0xffd0},
    {"F2", 0xffbf},
    {"F20", 0xffd1},
    {"F21", 0xffd2},
    {"F22", 0xffd3},
    {"F23", 0xffd4},
    {"F24", 0xffd5},
    {"F25", 0xffd6},
    {"F26", 0xffd7},
    {"F27", 0xffd8},
    {"F28", 0xffd9},
    {"F29", 0xffda},
    {"F3", 0xffc0},
    {"F30", 0xffdb},
    {"F31", 0xffdc},
    {"F32", 0xffdd},
    {"F33", 0xffde},
    {"F34", 0xffdf},
    {"F35", 0xffe0},
    {"F4", 0xffc1},
    {"F5", 0xffc2},
    {"F6", 0xffc3},
    {"F7", 0xffc4},
    {"F8", 0xffc5},
    {"F9", 0xffc6},
    {"Find", 0xff68},
    {"Help", 0xff6a},
    {"Home", 0xff50},
    {"Hyper_L", 0xffed},
    {"Hyper_R", 0xffee},
    {"ISO_Left_Tab", 0xfe20},
    {"ISO_Level3_Shift", 0xfe03},
    {"Insert", 0xff63},
    {"KP_0", 0xffb0},
    {"KP_1", 0xffb1},
    {"KP_2", 0xffb2},
    {"KP_3", 0xffb3},
    {"KP_4", 0xffb4},
    {"KP_5", 0xffb5},
    {"KP_6", 0xffb6},
    {"KP_7", 0xffb7},
    {"KP_8", 0xffb8},
    {"KP_9", 0xffb9},
    {"KP_Add", 0xffab},
    {"KP_Begin", 0xff9d},
    {"KP_Decimal", 0xffae},
    {"KP_Delete", 0xff9f},
    {"KP_Divide", 0xffaf},
    {"KP_Down", 0xff99},
    {"KP_End", 0xff9c},
    {"KP_Enter", 0xff8d},
    {"KP_Equal", 0xffbd},
    {"KP_F1", 0xff91},
    {"KP_F2", 0xff92},
    {"KP_F3", 0xff93},
    {"KP_F4", 0xff94},
    {"KP_Home", 0xff95},
    {"KP_Insert", 0xff9e},
    {"KP_Left", 0xff96},
    {"KP_Multiply", 0xffaa},
    {"KP_Next", 0xff9b},
    {"KP_Page_Down", 0xff9b},
    {"KP_Page_Up", 0xff9a},
    {"KP_Prior", 0xff9a},
    {"KP_Right", 0xff98},
    {"KP_Separator", 0xffac},
    {"KP_Space", 0xff80},
    {"KP_Subtract", 0xffad},
    {"KP_Tab", 0xff89},
    {"KP_Up", 0xff97},
    {"Left", 0xff51},
    {"Linefeed", 0xff0a},
    {"Menu", 0xff67},
    {"Meta_L", 0xffe7},
    {"Meta_R", 0xffe8},
    {"Mode_switch", 0xff7e},
    {"Next", 0xff56},
    {"Num_Lock", 0xff7f},
    {"Page_Down", 0xff56},
    {"Page_Up", 0xff55},
    {"Pause", 0xff13},
    {"Print", 0xff61},
    {"Prior", 0xff55},
    {"Redo", 0xff66},
    {"Return", 0xff0d},
    {"Right", 0xff53},
    {"Scroll_Lock", 0xff14},
    {"Select", 0xff60},
    {"Shift_L", 0xffe1},
    {"Shift_Lock", 0xffe6},
    {"Shift_R", 0xffe2},
    {"Super_L", 0xffeb},
    {"Super_R", 0xffec},
    {"Sys_Req", 0xff15},
    {"Tab", 0xff09},
    {"Undo", 0xff65},
    {"Up", 0xff52},
    {"ampersand", 0x0026},
    {"apostrophe", 0x0027},
    {"asciicircum", 0x005e},
    {"asciitilde", 0x007e},
    {"asterisk", 0x002a},
    {"at", 0x0040},
    {"backslash", 0x005c},
    {"bar", 0x007c},
    {"braceleft", 0x007b},
    {"braceright", 0x007d},
    {"bracketleft", 0x005b},
    {"bracketright", 0x005d},
    {"colon", 0x003a},
    {"comma", 0x002c},
    {"dollar", 0x0024},
    {"equal", 0x003d},
    {"exclam", 0x0021},
    {"grave", 0x0060},
    {"greater", 0x003e},
    {"less", 0x003c},
    {"minus", 0x002d},
    {"numbersign", 0x0023},
    {"parenleft", 0x0028},
    {"parenright", 0x0029},
    {"percent", 0x0025},
    {"period", 0x002e},
    {"plus", 0x002b},
    {"question", 0x003f},
    {"quotedbl", 0x0022},
    {"semicolon", 0x003b},
    {"slash", 0x002f},
    {"space", 0x0020},
    {"underscore", 0x005f},
};

// Compares raw characters, so upper case comes before lower case, '_' between them, and F10 before
// F2. The strict `<` also refuses the same name twice.
constexpr bool sortedByName() {
    for (size_t i = 1; i < std::size(kNamedKeysyms); ++i)
        if (!(kNamedKeysyms[i - 1].name < kNamedKeysyms[i].name))
            return false;
    return true;
}
// A misplaced entry stops the build; otherwise the binary search could miss it, or names around
// it, without a sign.
static_assert(sortedByName(), "the key name table must stay sorted");

}  // namespace

std::optional<unsigned long> keysymFromName(std::string_view name) {
    // Space, control characters, DEL and bytes above ASCII fail this test and go to the table,
    // which holds none of them as a single character. A space is therefore written "space" (0x20),
    // while "5" gives 0x35 and "a" gives 0x61.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7f)
        return static_cast<unsigned char>(name[0]);
    auto it = std::lower_bound(std::begin(kNamedKeysyms), std::end(kNamedKeysyms), name,
                               [](const NamedKeysym& k, std::string_view n) { return k.name < n; });
    // lower_bound gives the first entry not less than the name, which need not be equal: "F36"
    // lands on "F4". A name sorting after "underscore" lands on the end, so that is tested before
    // the entry is read.
    if (it != std::end(kNamedKeysyms) && it->name == name)
        return it->keysym;
    return std::nullopt;
}

}  // namespace qw::vdev
