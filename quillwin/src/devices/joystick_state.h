// What a joystick reads now, whichever device feeds it: axes already scaled
// to -1000..1000, held buttons, and the buttons pressed since the state was
// last handed on (so a press shorter than the poll interval is not lost).
#pragma once

#include <string>
#include <vector>

#include "vdev_parser.h"

namespace qw {

struct JoystickState {
    std::vector<int> axes;  // one per axis the device has
    int buttonCount = 0;    // as the device says; 0 when it does not
    unsigned buttons = 0;
    unsigned pressed = 0;

    void reset(int axisCount, int buttons);
    void setButton(int index, bool down);
    int axis(size_t index) const { return index < axes.size() ? axes[index] : 0; }
};

// The joystick a -vdev stream declares and drives.
class VirtualJoystick {
public:
    static constexpr int MAX_AXES = 64;
    static constexpr int MAX_BUTTONS = 32;

    // Applies a joystick line. False, with the reason in `problem`, for a
    // line that must be skipped: an axis beyond the declared count, or an
    // axis or button before any declaration.
    bool apply(const vdev::Line& line, std::string& problem);

    bool declared() const { return declared_; }
    JoystickState& state() { return state_; }
    const JoystickState& state() const { return state_; }

private:
    bool declared_ = false;
    JoystickState state_;
};

}  // namespace qw
