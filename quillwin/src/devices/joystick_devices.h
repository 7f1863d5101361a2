// The one joystick the toolkit reports: a -vdev stream's declared joystick
// when there is one (for the rest of the run), else the first real one
// under /dev/input. Its readings go to the loop's joystick polling.
#pragma once

#include <string>

#include "joystick_hotplug.h"
#include "vdev_parser.h"

namespace qw {

// Starts watching /dev/input (quietly nothing when it is missing).
void joystickOpen();
// The same for another directory, opener and kernel stand-in (tests).
void joystickOpenIn(const std::string& directory, evdev::JoystickDirectory::Opener opener, evdev::Queries& queries);
void joystickClose();

// A joystick line of a -vdev stream, in stream order. False, with the reason
// in `problem`, when the line must be skipped.
bool applyJoystickLine(const vdev::Line& line, std::string& problem);
// A declaration read from the stream but not yet applied: start-up queries
// answer as if it had been.
void noteJoystickDeclarationAhead(const vdev::Line& line);

// GLUT_HAS_JOYSTICK, GLUT_OWNS_JOYSTICK, GLUT_JOYSTICK_AXES and
// GLUT_JOYSTICK_BUTTONS; false for other queries.
bool joystickQuery(int query, int& answer);

}  // namespace qw
