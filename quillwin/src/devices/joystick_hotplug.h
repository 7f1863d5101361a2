// The joysticks among the event nodes of a directory (/dev/input), kept up
// to date with inotify: nodes are tried as they appear or change access
// (udev grants it just after creating them) and closed as they go. The
// first one found, the lowest numbered, is the one reported, until it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "evdev_joystick.h"

namespace qw::evdev {

class JoystickDirectory {
public:
    // Opens a node for reading without blocking: a descriptor, or -1.
    using Opener = std::function<int(const std::string& path)>;

    JoystickDirectory(std::string directory, Opener opener, Queries& queries);
    ~JoystickDirectory();
    JoystickDirectory(const JoystickDirectory&) = delete;
    JoystickDirectory& operator=(const JoystickDirectory&) = delete;

    // Starts watching and opens the joysticks there now. False when the
    // directory cannot be watched: then there are none, and no message.
    bool start();
    int watchFd() const { return watchFd_; }

    // Follows the directory's changes (the watch descriptor was readable).
    void handleChanges();
    // Reads the joystick on fd; closes it when it has gone.
    void read(int fd);

    // The reported joystick, or null.
    Joystick* reported();
    const std::map<int, std::unique_ptr<Joystick>>& joysticks() const { return joysticks_; }

private:
    void scan();
    void tryOpen(int number);
    void close(int number);

    std::string directory_;
    Opener opener_;
    Queries& queries_;
    int watchFd_ = -1;
    std::map<int, std::unique_ptr<Joystick>> joysticks_;  // by event number
    int reported_ = -1;
};

// The event number of a node name "eventN", or -1.
int eventNumber(const char* name);

}  // namespace qw::evdev
