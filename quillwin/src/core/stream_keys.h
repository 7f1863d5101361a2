// What a device stream's key and button lines mean, as a keyboard and a
// pointer would report them: keys held and the modifiers they make, the
// interface's key codes, and wheel steps. Backends without a seat to feed
// route the results as their own input.
#pragma once

#include <vector>

#include "event.h"
#include "synthetic_input.h"

namespace qw {

struct StreamKey {
    bool known = false;  // the interface has a code for it
    int key = -1;        // a character, or -1 with special set
    int special = 0;
    int repeat = 0;      // a press of a key already down
    int modifiers = 0;   // as the event reports them: the state before the key

    // Sets e's key fields; its type, window and place are the caller's.
    void fill(Event& e) const {
        e.key = key;
        e.special = special;
        e.repeat = repeat;
        e.modifiers = modifiers;
    }
};

class StreamKeys {
public:
    // in is a key line; extraModifiers are held elsewhere (a real keyboard).
    // False for a release of a key that is not down: nothing happened.
    bool apply(const SyntheticInput& in, int extraModifiers, StreamKey& out);
    // GLUT_ACTIVE_* held by the stream's own keys.
    int modifiers() const { return modifiers_; }

private:
    std::vector<unsigned long> down_;
    int modifiers_ = 0;
};

// A button line as an event: a wheel step for 4 to 7 (their press alone),
// else the button's press or release (left 0, middle 1, right 2, then 8 and
// 9 as 3 and 4). Sets type and button or wheel and direction; false when the
// line makes no event.
bool streamButtonEvent(int button, bool press, Event& e);

}  // namespace qw
