// One joystick read through the kernel's input interface (an event node
// under /dev/input): its capabilities when opened, then input_event records
// decoded frame by frame, with a resync after the kernel dropped events.
#pragma once

#include <linux/input.h>

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "evdev_classify.h"
#include "joystick_state.h"

namespace qw::evdev {

// What the kernel answers about an open node (the EVIOCG* ioctls), behind an
// interface so that tests can answer instead.
class Queries {
public:
    virtual ~Queries() = default;
    virtual bool capabilities(int fd, Capabilities& caps) = 0;
    virtual bool axisInfo(int fd, int code, input_absinfo& info) = 0;
    virtual bool keyState(int fd, std::bitset<KEY_CNT>& keys) = 0;
};

Queries& kernelQueries();

class Joystick {
public:
    // Takes over fd (opened non-blocking) when it is a joystick; returns
    // null, leaving fd to the caller, when it is not.
    static std::unique_ptr<Joystick> open(int fd, Queries& queries);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    int fd() const { return fd_; }

    // Reads and decodes what is queued. False when the device has gone
    // (ENODEV, end of file or another read error).
    bool read();

    // Complete frames only: events count once their SYN_REPORT has come.
    JoystickState& state() { return state_; }
    const std::vector<int>& axisCodes() const { return axisCodes_; }
    const std::vector<int>& buttonCodes() const { return buttonCodes_; }

private:
    Joystick(int fd, Queries& queries, const Capabilities& caps);
    void decode(const input_event& event);
    void resync();

    int fd_;
    Queries& queries_;
    std::vector<int> axisCodes_;
    std::vector<input_absinfo> axisInfo_;
    std::vector<int> buttonCodes_;
    std::array<int, ABS_CNT> axisIndex_;    // code -> axis index, -1 when not ours
    std::array<int, KEY_CNT> buttonIndex_;  // code -> button index, -1 when not ours
    JoystickState state_;
    JoystickState frame_;  // the frame being decoded
    bool dropping_ = false;
    std::string partial_;  // the start of a record cut off by the last read
};

}  // namespace qw::evdev
