// A real spaceball through the spacenavd daemon (libspnav), when the toolkit
// is built with it and the daemon runs. No daemon means no device, silently.
#pragma once

namespace qw {

void spnavOpen();
void spnavClose();
bool spnavPresent();
int spnavButtonCount();

}  // namespace qw
