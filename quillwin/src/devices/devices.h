// Input devices beyond keyboard and mouse: spaceball, joystick, tablet, dials,
// button box, and the virtual device stream that can stand in for all of them.
#pragma once

#include <string>

namespace qw {

// Opens the devices present; vdevPath is the -vdev option's value (empty when
// not given). Called by glutInit once the window-system connection is open.
void devicesInit(const std::string& vdevPath);
void devicesShutdown();

// Answers the glutDeviceGet queries about these devices. Returns false when
// the query is not one of theirs.
bool deviceQuery(int query, int& answer);

}  // namespace qw
