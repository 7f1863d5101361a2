// Pure decisions about a Linux input device, made from the capability bits
// the kernel reports (EVIOCGBIT, EVIOCGPROP) and its axis ranges
// (EVIOCGABS), so they can be checked without the hardware.
#pragma once

#include <linux/input.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qw::evdev {

struct Capabilities {
    std::bitset<EV_CNT> events;
    std::bitset<KEY_CNT> keys;
    std::bitset<ABS_CNT> axes;
    std::bitset<INPUT_PROP_CNT> properties;
};

// The kernel's bit arrays (bit n is bit n % 8 of byte n / 8) as a bitset.
template <size_t N>
std::bitset<N> bitsFromBytes(const uint8_t* bytes, size_t size) {
    std::bitset<N> bits;
    for (size_t n = 0; n < N && n / 8 < size; ++n)
        bits[n] = (bytes[n / 8] >> (n % 8)) & 1;
    return bits;
}

// Absolute X and Y plus joystick, gamepad or trigger-happy buttons, and
// nothing that marks a touchpad, touchscreen, tablet or accelerometer.
bool isJoystick(const Capabilities& caps);

// Codes of the axes reported, in code order; multi-touch axes are left out.
std::vector<int> joystickAxes(const Capabilities& caps);
// Codes of the buttons reported, in code order, at most 32 (one per mask bit).
std::vector<int> joystickButtons(const Capabilities& caps);

// A raw axis value in -1000..1000: 0 at the centre of the range and inside
// the flat zone around it, the range's ends at -1000 and 1000, and linear
// from the flat zone's edge outwards. A range with max <= min reads 0.
int scaleAxis(int value, const input_absinfo& info);

}  // namespace qw::evdev
