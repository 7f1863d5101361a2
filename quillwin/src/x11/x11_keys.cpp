// Keysym to GLUT character / special-key code.
#include "x11_keys.h"

#include <X11/keysym.h>

#include "quillwin/quillwin.h"

namespace qw::x11 {

// Both function-key ranges rest on consecutive keysyms and consecutive GLUT codes, so the offset
// carries over: XK_F3 is XK_F1 + 2 and gives GLUT_KEY_F1 + 2. F13 and above match no case and give
// 0.
int specialKeyCode(unsigned long sym) {
    if (sym >= XK_F1 && sym <= XK_F12) return GLUT_KEY_F1 + int(sym - XK_F1);
    if (sym >= XK_KP_F1 && sym <= XK_KP_F4) return GLUT_KEY_F1 + int(sym - XK_KP_F1);
    switch (sym) {
    case XK_Left:
    case XK_KP_Left: return GLUT_KEY_LEFT;
    case XK_Up:
    case XK_KP_Up: return GLUT_KEY_UP;
    case XK_Right:
    case XK_KP_Right: return GLUT_KEY_RIGHT;
    case XK_Down:
    case XK_KP_Down: return GLUT_KEY_DOWN;
    case XK_Prior:
    case XK_KP_Prior: return GLUT_KEY_PAGE_UP;
    case XK_Next:
    case XK_KP_Next: return GLUT_KEY_PAGE_DOWN;
    case XK_Home:
    case XK_KP_Home: return GLUT_KEY_HOME;
    case XK_End:
    case XK_KP_End: return GLUT_KEY_END;
    case XK_Insert:
    case XK_KP_Insert: return GLUT_KEY_INSERT;
    case XK_Num_Lock: return GLUT_KEY_NUM_LOCK;
    // Keypad 5 with NumLock off sends XK_KP_Begin.
    case XK_Begin:
    case XK_KP_Begin: return GLUT_KEY_BEGIN;
    case XK_Shift_L: return GLUT_KEY_SHIFT_L;
    case XK_Shift_R: return GLUT_KEY_SHIFT_R;
    case XK_Control_L: return GLUT_KEY_CTRL_L;
    case XK_Control_R: return GLUT_KEY_CTRL_R;
    case XK_Alt_L:
    case XK_Meta_L: return GLUT_KEY_ALT_L;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return GLUT_KEY_ALT_R;  // AltGr sits where the right Alt was
    case XK_Super_L: return GLUT_KEY_SUPER_L;
    case XK_Super_R: return GLUT_KEY_SUPER_R;
    default: return 0;
    }
}

int characterCode(unsigned long sym, const char* text, int length) {
    // Text wins over the keysym, and only its first byte counts. The unsigned cast keeps high
    // bytes positive: 0xE9 gives 233, and 0xFF gives 255 where a signed char would give -1, the
    // "no character" result.
    if (length >= 1 && text) return static_cast<unsigned char>(text[0]);
    switch (sym) {
    case XK_ISO_Left_Tab: return '\t';  // Shift+Tab: still the Tab key
    case XK_KP_Delete: return 127;      // like the main Delete key
    default: break;
    }
    // A Latin-1 keysym the lookup left without text (unusual bindings).
    if (sym >= 0x20 && sym <= 0x7e) return int(sym);
    // Latin-1 keysyms equal their character codes, so XK_eacute (0xe9) returns 233. The control
    // range 0x7f to 0x9f between the two tests falls through to -1.
    if (sym >= 0xa0 && sym <= 0xff) return int(sym);
    return -1;
}

}  // namespace qw::x11
