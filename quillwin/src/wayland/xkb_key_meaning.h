// What a key means to a program, read from an xkbcommon state the way the
// X11 backend reads it from XLookupString: a Latin-1 character (control
// characters with Ctrl), else a special key, with GLUT_ACTIVE_* modifiers.
#pragma once

#include <cstdint>

#include <xkbcommon/xkbcommon.h>

namespace qw::wayland {

struct KeyMeaning {
    int key = -1;     // character 0..255, or -1
    int special = 0;  // GLUT_KEY_* when key is -1
};

// False when the key gives nothing a program could be told (dead keys,
// characters beyond Latin-1, keys without a published code).
bool xkbKeyMeaning(xkb_state* state, xkb_keycode_t keycode, KeyMeaning& meaning);

// GLUT_ACTIVE_SHIFT / CTRL / ALT / SUPER of the state's effective modifiers.
int xkbGlutModifiers(xkb_state* state);

}  // namespace qw::wayland
