/*
 * Turns a stream's key and button lines into event fields. StreamKeys remembers which keys are
 * down and the modifier bits they make, so one object must see a stream's key lines in order;
 * streamButtonEvent() keeps no state.
 */
#include "stream_keys.h"

#include <algorithm>

#include "keysym_map.h"
#include "quillwin/quillwin.h"

namespace qw {

bool StreamKeys::apply(const SyntheticInput& in, int extraModifiers, StreamKey& out) {
    const bool press = in.kind == SyntheticInput::Kind::KeyPress;
    const bool held = std::find(down_.begin(), down_.end(), in.keysym) != down_.end();
    if (!press && !held) return false;
    if (press && !held) down_.push_back(in.keysym);
    if (!press) std::erase(down_, in.keysym);
    // Read before modifiers_ changes below: pressing Shift reports no Shift from this stream,
    // while releasing it still does.
    const int before = modifiers_ | extraModifiers;
    out = StreamKey{};
    out.known = keysymToGlut(keysymForShift(in.keysym, before & GLUT_ACTIVE_SHIFT), out.key, out.special);
    // Control letters come as control characters, as with an X keyboard.
    if (out.key >= 0 && (before & GLUT_ACTIVE_CTRL) &&
        ((out.key >= '@' && out.key <= '_') || (out.key >= 'a' && out.key <= 'z')))
        out.key &= 0x1f;
    // A character key never carries a special code as well.
    if (out.key >= 0) out.special = 0;
    if (const int mod = keysymModifier(in.keysym)) modifiers_ = press ? modifiers_ | mod : modifiers_ & ~mod;
    out.repeat = press && held ? 1 : 0;
    out.modifiers = before;
    return true;
}

bool streamButtonEvent(int button, bool press, Event& e) {
    if (button < 1 || button > 9) return false;
    if (button >= 4 && button <= 7) {
        if (!press) return false;
        e.type = EventType::Wheel;
        e.wheel = button <= 5 ? 0 : 1;
        // So 4 gives wheel 0, direction 1; 5 gives 0, -1; 6 gives 1, -1; 7 gives 1, 1.
        e.direction = (button == 4 || button == 7) ? 1 : -1;
        return true;
    }
    e.type = press ? EventType::ButtonDown : EventType::ButtonUp;
    e.button = button <= 3 ? button - 1 : button - 5;
    return true;
}

}  // namespace qw
