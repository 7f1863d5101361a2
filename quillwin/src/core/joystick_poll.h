// Joystick readings on their way to the joystick callbacks. The device layer
// says whether a joystick is present and what it reads; each window with a
// joystick callback and a positive interval gets a reading at that interval,
// changed or not, while one is present.
#pragma once

#include <cstdint>

namespace qw {

struct Window;

struct JoystickReading {
    unsigned buttons = 0;  // bit i set: button i held
    int x = 0, y = 0, z = 0;
};

// From the device layer. `pressed` holds the buttons that went down since the
// last report, so a press released before the next reading still shows in it.
void setJoystickPresent(bool present);
void reportJoystick(const JoystickReading& now, unsigned pressed);
bool joystickPresent();

// Delivers the readings that are due (called once per loop pass).
void pollJoysticks();
// Milliseconds until the next reading is due, -1 when none will be.
int64_t msUntilJoystickPoll();
// One reading for w at once, when it has a callback and a joystick is present.
void forceJoystickReading(Window& w);

// Back to no joystick (glutExit).
void resetJoystickPolling();

}  // namespace qw
