/*
 * Turns the input_event records of one kernel event node into joystick state. Opening queries the
 * capabilities and builds tables from event code to index; read() then cuts the byte stream into
 * records, and decode() gathers them in frame_, which is copied to state_ at each SYN_REPORT.
 * After dropped events, resync() asks the device for its current state instead.
 */
#include "evdev_joystick.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qw::evdev {

namespace {

// How much one wake-up reads at most; the rest waits for the next one.
constexpr size_t READ_LIMIT = 64 * 1024;

class KernelQueries : public Queries {
public:
    // Only the first query decides the result. If a later one fails, its set is left as the caller
    // passed it, so with empty caps a failed key or axis query makes isJoystick() refuse the
    // device.
    bool capabilities(int fd, Capabilities& caps) override {
        uint8_t bytes[KEY_CNT / 8 + 1] = {};
        if (ioctl(fd, EVIOCGBIT(0, sizeof bytes), bytes) < 0)
            return false;
        caps.events = bitsFromBytes<EV_CNT>(bytes, sizeof bytes);
        // The buffer is shared by all the queries and an answer may be shorter than it, so bits
        // left from the previous one must be cleared.
        std::memset(bytes, 0, sizeof bytes);
        if (caps.events[EV_KEY] && ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bytes), bytes) >= 0)
            caps.keys = bitsFromBytes<KEY_CNT>(bytes, sizeof bytes);
        std::memset(bytes, 0, sizeof bytes);
        if (caps.events[EV_ABS] && ioctl(fd, EVIOCGBIT(EV_ABS, sizeof bytes), bytes) >= 0)
            caps.axes = bitsFromBytes<ABS_CNT>(bytes, sizeof bytes);
        std::memset(bytes, 0, sizeof bytes);
        if (ioctl(fd, EVIOCGPROP(sizeof bytes), bytes) >= 0)
            caps.properties = bitsFromBytes<INPUT_PROP_CNT>(bytes, sizeof bytes);
        return true;
    }
    bool axisInfo(int fd, int code, input_absinfo& info) override {
        return ioctl(fd, EVIOCGABS(code), &info) >= 0;
    }
    bool keyState(int fd, std::bitset<KEY_CNT>& keys) override {
        uint8_t bytes[KEY_CNT / 8 + 1] = {};
        if (ioctl(fd, EVIOCGKEY(sizeof bytes), bytes) < 0)
            return false;
        keys = bitsFromBytes<KEY_CNT>(bytes, sizeof bytes);
        return true;
    }
};

}  // namespace

Queries& kernelQueries() {
    static KernelQueries queries;
    return queries;
}

std::unique_ptr<Joystick> Joystick::open(int fd, Queries& queries) {
    Capabilities caps;
    if (!queries.capabilities(fd, caps) || !isJoystick(caps))
        return nullptr;
    return std::unique_ptr<Joystick>(new Joystick(fd, queries, caps));
}

Joystick::Joystick(int fd, Queries& queries, const Capabilities& caps)
    : fd_(fd), queries_(queries), axisCodes_(joystickAxes(caps)), buttonCodes_(joystickButtons(caps)) {
    // The tables invert the code lists: axis codes 0, 1 and 5 give axisIndex_[5] = 2. They,
    // axisInfo_ and state_ must have their sizes and contents before resync() fills in the values.
    axisIndex_.fill(-1);
    buttonIndex_.fill(-1);
    axisInfo_.resize(axisCodes_.size());
    for (size_t i = 0; i < axisCodes_.size(); ++i)
        axisIndex_[size_t(axisCodes_[i])] = int(i);
    for (size_t i = 0; i < buttonCodes_.size(); ++i)
        buttonIndex_[size_t(buttonCodes_[i])] = int(i);
    state_.reset(int(axisCodes_.size()), int(buttonCodes_.size()));
    resync();
    state_.pressed = 0;  // buttons already held at start are not fresh presses
}

Joystick::~Joystick() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool Joystick::read() {
    char buffer[sizeof(input_event) * 64];
    size_t total = 0;
    while (total < READ_LIMIT) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
            return false;  // ENODEV when unplugged; end of file or an error likewise ends it
        total += size_t(n);
        partial_.append(buffer, size_t(n));
        // Only whole records are decoded. With 24-byte records, 100 buffered bytes give 96 to
        // decode, and the last 4 stay in partial_ until the next read completes them.
        size_t whole = partial_.size() / sizeof(input_event) * sizeof(input_event);
        for (size_t at = 0; at < whole; at += sizeof(input_event)) {
            input_event event;
            // Copied out because the string's bytes need not be aligned for an input_event.
            std::memcpy(&event, partial_.data() + at, sizeof event);
            decode(event);
        }
        partial_.erase(0, whole);
    }
    return true;
}

void Joystick::decode(const input_event& event) {
    if (event.type == EV_SYN && event.code == SYN_DROPPED) {
        // The kernel's buffer overflowed: what follows up to the next report
        // is incomplete, and the device is asked for its state after that.
        dropping_ = true;
        return;
    }
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        // The report that ends a damaged frame is not published from frame_, which may have missed
        // changes; resync() replaces both states.
        if (dropping_) {
            dropping_ = false;
            resync();
            return;
        }
        // Presses pile up in state_ until its reader clears them, so a press from an earlier frame
        // in the same read survives the copy. The axes and buttons in frame_ carry over, since the
        // kernel sends only changes, but its presses start again from none.
        unsigned pressed = state_.pressed | frame_.pressed;
        state_ = frame_;
        state_.pressed = pressed;
        frame_.pressed = 0;
        return;
    }
    if (dropping_)
        return;
    if (event.type == EV_ABS && event.code < ABS_CNT) {
        // Codes that were not listed at opening, such as multi-touch axes, have index -1 and are
        // ignored.
        int index = axisIndex_[event.code];
        if (index >= 0)
            frame_.axes[size_t(index)] = scaleAxis(event.value, axisInfo_[size_t(index)]);
    } else if (event.type == EV_KEY && event.code < KEY_CNT) {
        int index = buttonIndex_[event.code];
        if (index >= 0)
            frame_.setButton(index, event.value != 0);  // 2 is auto-repeat: still down
    }
}

// Reads the device's present state into state_ and frame_, both at opening and after dropped
// events. An axis whose query fails keeps its last known info; at opening that is all zeros, which
// scaleAxis() reads as 0. If the key query fails, the buttons stay as they were.
void Joystick::resync() {
    for (size_t i = 0; i < axisCodes_.size(); ++i) {
        input_absinfo info{};
        if (queries_.axisInfo(fd_, axisCodes_[i], info))
            axisInfo_[i] = info;
        state_.axes[i] = scaleAxis(axisInfo_[i].value, axisInfo_[i]);
    }
    std::bitset<KEY_CNT> keys;
    if (queries_.keyState(fd_, keys))
        for (size_t i = 0; i < buttonCodes_.size(); ++i)
            state_.setButton(int(i), keys[size_t(buttonCodes_[i])]);
    frame_ = state_;
    // Presses already in state_ must not be merged in again at the next report, after the reader
    // may have taken them.
    frame_.pressed = 0;
}

}  // namespace qw::evdev
