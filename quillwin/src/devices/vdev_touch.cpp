#include "vdev_touch.h"

namespace qw::vdev {

std::string TouchContacts::apply(const Line& line) {
    int id = line.v[0];
    auto it = down_.find(id);
    if (line.action == Action::Down) {
        if (it != down_.end())
            return "touch " + std::to_string(id) + " is already down";
        if (down_.size() >= MAX_DOWN)
            return "more than " + std::to_string(MAX_DOWN) + " touch contacts down at once";
        // Where no window takes touches the contact is still down, so its
        // move and up are dropped quietly too, as a real touch's would be.
        TouchTarget target = touchWindowAt(line.v[1], line.v[2]);
        down_[id] = target;
        if (target.window)
            deliverTouchAtRoot(target, EventType::TouchDown, id, line.v[1], line.v[2]);
        return "";
    }
    if (it == down_.end())
        return "touch " + std::to_string(id) + " is not down";
    TouchTarget target = it->second;
    if (line.action == Action::Up)
        down_.erase(it);
    // A contact whose window has gone is still released; nothing is delivered.
    if (target.window)
        deliverTouchAtRoot(target, line.action == Action::Up ? EventType::TouchUp : EventType::TouchMove, id,
                           line.v[1], line.v[2]);
    return "";
}

}  // namespace qw::vdev
