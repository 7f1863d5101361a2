/*
 * Decides from capability bits whether an input device is a joystick, lists the axis and button
 * codes to use, and scales raw axis values. Every function depends on its arguments alone. The
 * order of the code lists matters, because the joystick reader uses a code's position in them as
 * its axis or button index.
 */
#include "evdev_classify.h"

#include <cmath>

namespace qw::evdev {

namespace {

constexpr size_t MAX_BUTTONS = 32;  // the joystick callback's button mask

bool anyKeyIn(const Capabilities& caps, int first, int last) {
    for (int code = first; code <= last; ++code)
        if (caps.keys[size_t(code)])
            return true;
    return false;
}

bool isJoystickButton(int code) {
    return (code >= BTN_JOYSTICK && code < BTN_JOYSTICK + 0x20) ||  // joystick and gamepad blocks
           (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}

}  // namespace

bool isJoystick(const Capabilities& caps) {
    if (!caps.events[EV_ABS] || !caps.events[EV_KEY] || !caps.axes[ABS_X] || !caps.axes[ABS_Y])
        return false;
    // Touch surfaces and pens report absolute X and Y too; the digitiser
    // block holds their touch, tool and stylus keys.
    if (anyKeyIn(caps, BTN_DIGI, BTN_TOOL_QUADTAP))
        return false;
    if (caps.properties[INPUT_PROP_DIRECT] || caps.properties[INPUT_PROP_POINTER] ||
        caps.properties[INPUT_PROP_ACCELEROMETER])
        return false;
    // Having EV_KEY is not enough: a device with X and Y whose keys all lie outside the joystick
    // ranges is refused here.
    return !joystickButtons(caps).empty();
}

std::vector<int> joystickAxes(const Capabilities& caps) {
    std::vector<int> codes;
    for (int code = 0; code < ABS_MT_SLOT; ++code)
        if (caps.axes[size_t(code)])
            codes.push_back(code);
    return codes;
}

std::vector<int> joystickButtons(const Capabilities& caps) {
    std::vector<int> codes;
    // Codes are tried in ascending order, so a device with more than 32 buttons loses its highest
    // codes.
    for (int code = BTN_JOYSTICK; code < KEY_CNT && codes.size() < MAX_BUTTONS; ++code)
        if (caps.keys[size_t(code)] && isJoystickButton(code))
            codes.push_back(code);
    return codes;
}

int scaleAxis(int value, const input_absinfo& info) {
    if (info.maximum <= info.minimum)
        return 0;
    // For a range of 0..255 with flat 15, centre and half are both 127.5. A value of 200 is 72.5
    // from the centre, 57.5 beyond the flat zone, and 57.5 / 112.5 gives 511.
    double centre = (double(info.minimum) + double(info.maximum)) / 2;
    double half = (double(info.maximum) - double(info.minimum)) / 2;
    double flat = std::max(0, info.flat);
    double offset = double(value) - centre;
    double reach = std::fabs(offset) - flat;
    // The second test also keeps the division below from a zero or negative divisor when the flat
    // zone fills the range.
    if (reach <= 0 || half <= flat)
        return 0;
    // Values outside the stated range are clamped to full deflection.
    double scaled = std::min(1.0, reach / (half - flat)) * 1000;
    return int(std::lround(offset < 0 ? -scaled : scaled));
}

}  // namespace qw::evdev
