// Touch contacts of a virtual device stream. A stream names its contacts
// with the numbers programs see; the toolkit keeps which are down and in
// which window each began, so move and up follow the down.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "core/touch_dispatch.h"
#include "vdev_parser.h"

namespace qw::vdev {

class TouchContacts {
public:
    // A flood of downs without ups must not grow without bound.
    static constexpr size_t MAX_DOWN = 256;

    // Applies one touch line: finds the window of a down, delivers the
    // event. Returns why the line was skipped, or "" when it was not.
    std::string apply(const Line& line);
    void clear() { down_.clear(); }
    size_t downCount() const { return down_.size(); }

private:
    std::map<int, TouchTarget> down_;  // by contact number; no window when none took it
};

}  // namespace qw::vdev
