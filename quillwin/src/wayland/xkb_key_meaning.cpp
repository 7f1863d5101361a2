#include "xkb_key_meaning.h"

#include <quillwin/quillwin.h>

#include "core/keysym_map.h"

namespace qw::wayland {

namespace {

bool modActive(xkb_state* state, const char* name) {
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

}  // namespace

bool xkbKeyMeaning(xkb_state* state, xkb_keycode_t keycode, KeyMeaning& meaning) {
    meaning = KeyMeaning{};
    if (!state)
        return false;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, keycode);
    const uint32_t cp = xkb_state_key_get_utf32(state, keycode);
    if (cp >= 1 && cp <= 0xff) {
        meaning.key = int(cp);
        return true;
    }
    // Ctrl+Space, Ctrl+@ and Ctrl+2 give NUL, which is still a character.
    const uint32_t plain = xkb_keysym_to_utf32(sym);
    if (cp == 0 && plain >= 0x20 && plain <= 0x7e && modActive(state, XKB_MOD_NAME_CTRL)) {
        meaning.key = 0;
        return true;
    }
    // A character beyond Latin-1 is none X would give, and its keysym is
    // none of those keysymToGlut knows.
    return keysymToGlut(sym, meaning.key, meaning.special);
}

int xkbGlutModifiers(xkb_state* state) {
    if (!state)
        return 0;
    int m = 0;
    if (modActive(state, XKB_MOD_NAME_SHIFT))
        m |= GLUT_ACTIVE_SHIFT;
    if (modActive(state, XKB_MOD_NAME_CTRL))
        m |= GLUT_ACTIVE_CTRL;
    if (modActive(state, XKB_MOD_NAME_ALT))
        m |= GLUT_ACTIVE_ALT;
    if (modActive(state, XKB_MOD_NAME_LOGO))
        m |= GLUT_ACTIVE_SUPER;
    return m;
}

}  // namespace qw::wayland
