/*
 * Keeps a map from event number to open Joystick in step with a directory. start() sets an inotify
 * watch and scans what is already there; from then on handleChanges() opens and closes entries as
 * nodes come and go, and read() drops a joystick whose reading fails. The scan and the change
 * events both go through tryOpen(), behind a lookup that keeps a node seen twice from being opened
 * twice.
 */
#include "joystick_hotplug.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace qw::evdev {

// Digits only after the prefix: "event12" gives 12, while "event", "event3x" and "mouse0" give -1.
int eventNumber(const char* name) {
    if (std::strncmp(name, "event", 5) != 0 || !name[5])
        return -1;
    long number = 0;
    for (const char* c = name + 5; *c; ++c) {
        if (*c < '0' || *c > '9' || number > INT_MAX / 10)
            return -1;
        number = number * 10 + (*c - '0');
    }
    return number <= INT_MAX ? int(number) : -1;
}

JoystickDirectory::JoystickDirectory(std::string directory, Opener opener, Queries& queries)
    : directory_(std::move(directory)), opener_(std::move(opener)), queries_(queries) {}

JoystickDirectory::~JoystickDirectory() {
    joysticks_.clear();
    if (watchFd_ >= 0)
        ::close(watchFd_);
}

bool JoystickDirectory::start() {
    if (watchFd_ >= 0)
        return true;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    // Watch before the first look, so no node slips in between.
    if (inotify_add_watch(fd, directory_.c_str(), IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) <
        0) {
        ::close(fd);
        return false;
    }
    watchFd_ = fd;
    scan();
    return true;
}

void JoystickDirectory::scan() {
    DIR* dir = opendir(directory_.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        int number = eventNumber(entry->d_name);
        if (number >= 0 && !joysticks_.count(number))
            tryOpen(number);
    }
    closedir(dir);
}

void JoystickDirectory::tryOpen(int number) {
    int fd = opener_(directory_ + "/event" + std::to_string(number));
    if (fd < 0)
        return;  // no access yet, or gone again: an IN_ATTRIB may follow
    std::unique_ptr<Joystick> joystick = Joystick::open(fd, queries_);
    // On null the descriptor is still ours to close.
    if (!joystick) {
        ::close(fd);
        return;
    }
    joysticks_[number] = std::move(joystick);
}

void JoystickDirectory::close(int number) {
    joysticks_.erase(number);
    // Forgetting the number lets reported() choose again: with 2 and 5 open, losing 2 makes the
    // next call choose 5, and a returning 2 then does not displace it.
    if (reported_ == number)
        reported_ = -1;
}

void JoystickDirectory::handleChanges() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = ::read(watchFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so a drained queue ends the loop here with EAGAIN.
        if (n <= 0)
            return;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: a fixed header plus a padded name of `len` bytes. Stepping
            // on first lets each `continue` below move to the next record.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // An overflow record carries no name, so it must be caught before the name check.
            if (event->mask & IN_Q_OVERFLOW) {
                scan();  // changes were lost: look again
                continue;
            }
            if (!event->len || at > n)
                continue;
            int number = eventNumber(event->name);
            if (number < 0)
                continue;
            if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                close(number);
            else if (!joysticks_.count(number))
                tryOpen(number);
        }
    }
}

void JoystickDirectory::read(int fd) {
    for (auto& [number, joystick] : joysticks_)
        if (joystick->fd() == fd) {
            // Closing erases the entry the loop stands on, so the loop must not go on afterwards.
            if (!joystick->read())
                close(number);
            return;
        }
}

Joystick* JoystickDirectory::reported() {
    if (reported_ < 0 && !joysticks_.empty())
        reported_ = joysticks_.begin()->first;
    auto it = joysticks_.find(reported_);
    return it == joysticks_.end() ? nullptr : it->second.get();
}

}  // namespace qw::evdev
