// Device events on their way to the callbacks. Real devices and virtual
// device streams both report through these, so they behave alike.
#pragma once

namespace qw {

// Spaceball events go to the window with the keyboard focus when it has the
// matching callback, else to the first window that has it; nowhere otherwise.
void deliverSpaceballMotion(int x, int y, int z);
void deliverSpaceballRotate(int x, int y, int z);
void deliverSpaceballButton(int button, int glutState);  // button from 1

// Tablet, dials and button box follow the same rule as the spaceball.
void deliverTabletMotion(int x, int y);
void deliverTabletButton(int button, int glutState, int x, int y);  // button from 1
void deliverDial(int dial, int value);                             // dial from 1
void deliverButtonBox(int button, int glutState);                  // button from 1

}  // namespace qw
