/*
 * Applies button and axis changes to a JoystickState and checks each stream line against what the
 * stream has declared.
 */
#include "joystick_state.h"

namespace qw {

void JoystickState::reset(int axisCount, int buttonsSaid) {
    axes.assign(size_t(axisCount > 0 ? axisCount : 0), 0);
    buttonCount = buttonsSaid;
    buttons = pressed = 0;
}

void JoystickState::setButton(int index, bool down) {
    if (index < 0 || index >= 32)
        return;
    unsigned bit = 1u << index;
    // Only a change from up to down counts as a press, and a release leaves `pressed` alone:
    // button 2 down then up ends with buttons 0 and pressed 4.
    if (down && !(buttons & bit))
        pressed |= bit;
    buttons = down ? buttons | bit : buttons & ~bit;
}

bool VirtualJoystick::apply(const vdev::Line& line, std::string& problem) {
    switch (line.kind) {
    case vdev::Kind::JoystickDeclare:
        declared_ = true;
        // A repeated declaration starts over, with axes at 0 and no button held.
        state_.reset(line.v[0], line.v[1]);
        return true;
    case vdev::Kind::JoystickAxis:
        if (!declared_) {
            problem = "no joystick declared yet";
            return false;
        }
        // A negative number turns into a huge size_t here, so it is refused too.
        if (size_t(line.v[0]) >= state_.axes.size()) {
            problem = "joystick axis " + std::to_string(line.v[0]) + " is beyond the " +
                      std::to_string(state_.axes.size()) + " declared";
            return false;
        }
        state_.axes[size_t(line.v[0])] = line.v[1];
        return true;
    case vdev::Kind::JoystickButton:
        if (!declared_) {
            problem = "no joystick declared yet";
            return false;
        }
        // Any of the 32 buttons counts: a declared count of 0 means the
        // device does not say how many it has.
        state_.setButton(line.v[0], line.action == vdev::Action::Down);
        return true;
    default:
        problem = "not a joystick line";
        return false;
    }
}

}  // namespace qw
