// Keyboard, pointer and window input written in a device stream rather than
// produced by the window system. The backend delivers it the way its own
// input arrives, so it takes the same path through the toolkit.
#pragma once

#include <string>

namespace qw {

struct SyntheticInput {
    enum class Kind {
        KeyPress,       // keysym
        KeyRelease,     // keysym
        PointerMove,    // x, y on the screen
        ButtonPress,    // button: X button number 1..9 (4..7 are wheel steps)
        ButtonRelease,  // button
        WindowClose,    // window: toolkit window id, closed as by a window manager
    };
    Kind kind = Kind::KeyPress;
    unsigned long keysym = 0;  // X keysym value; printable ASCII is its own code
    int x = 0, y = 0;
    int button = 0;
    int window = 0;
};

}  // namespace qw
