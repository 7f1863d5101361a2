// Keysym translation: pure functions, no connection needed.
#pragma once

namespace qw::x11 {

// GLUT special-key code of a keysym, or 0 when the keysym is not one.
// Keypad keys count as special only in their cursor meaning (NumLock off);
// modifier keys count as special (Shift 112/113 ... Super 118/119).
int specialKeyCode(unsigned long keysym);

// Character code (0..255) for a key, or -1. text/length are what
// XLookupString produced; keysym is the one it chose. A key whose string is
// one Latin-1 byte gives that byte (Ctrl combinations included); keys the
// lookup leaves without text but that have an obvious character (keypad
// Delete) give it.
int characterCode(unsigned long keysym, const char* text, int length);

}  // namespace qw::x11
