// Window-system events as the core sees them. A backend translates its native
// events into these; the core alone decides which callbacks they reach.
#pragma once

#include <cstdint>

namespace qw {

enum class EventType {
    Expose,          // part of the window needs redrawing
    Configure,       // client area now at (x, y) relative to the root, size (width, height)
    Map,             // the window became viewable
    Unmap,           // the window itself was unmapped (hidden or iconified)
    Iconic,          // top-level: a = 1 when the window manager marks it iconic, 0 when it no longer does
    Visibility,      // a = GLUT_HIDDEN / FULLY_RETAINED / PARTIALLY_RETAINED / FULLY_COVERED
    KeyDown,         // key = character (0..255) or -1; special = GLUT special code or 0
    KeyUp,           //   repeat = 1 when the press or release is an auto-repeat
    ButtonDown,      // button = X-style number from 0 (left), 1 middle, 2 right, 3.. extra
    ButtonUp,
    Wheel,           // wheel = axis (0 vertical, 1 horizontal), direction = +1 / -1
    Motion,          // pointer moved; buttons = bit mask of held buttons
    Enter,           // value = 1: the crossing ends a pointer grab (a pop-up closed)
    Leave,           // value = 1: a pointer grab (a pop-up) took the pointer
    FocusIn,
    FocusOut,
    CloseRequest,    // the window manager asks the window to close
    FrameExtents,    // border / caption size known: a = left, b = right, c = top, d = bottom
    MenuChosen,      // a pop-up menu entry was chosen: menu = menu id, value = entry value
    MenuClosed,      // a pop-up menu went away: menu = root menu id
    TouchDown,       // id = small contact number from 0
    TouchMove,
    TouchUp,
};

struct Event {
    EventType type{};
    int window = 0;        // toolkit window id the event belongs to
    uint64_t serial = 0;   // that window's serial, when known: ids are reused, serials never
    int x = 0, y = 0;      // pointer or area position in window coordinates (Configure: root)
    int width = 0, height = 0;
    int key = -1;
    int special = 0;
    int repeat = 0;
    int button = 0;
    int buttons = 0;
    int wheel = 0;
    int direction = 0;
    int modifiers = 0;     // GLUT_ACTIVE_* bits at the time of the event
    int id = 0;
    int menu = 0;
    int value = 0;
    int a = 0, b = 0, c = 0, d = 0;
    unsigned long time = 0;  // server time stamp in milliseconds, 0 when unknown
};

}  // namespace qw
