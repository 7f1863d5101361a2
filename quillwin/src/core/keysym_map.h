// X keysym values to the character or special-key code a program is given,
// without the window system's headers, for input that does not come from X.
#pragma once

namespace qw {

// key: the character (0..255) or -1; special: a GLUT_KEY_* code or 0.
// False when the keysym means nothing a program could be told.
bool keysymToGlut(unsigned long keysym, int& key, int& special);

// The keysym a printable key gives with Shift held or not, on the US layout
// X servers start with: a key stands for the physical key that carries it
// ('A' and 'a' are one key, as are '1' and '!'), and Shift picks the face.
// Other keysyms come back unchanged.
unsigned long keysymForShift(unsigned long keysym, bool shift);

// The keysym of a modifier key as GLUT_ACTIVE_* bits (0 for other keys).
int keysymModifier(unsigned long keysym);

}  // namespace qw
