// A write to an X server that has gone raises SIGPIPE, which would end the
// program before Xlib can report the lost connection. While a connection is
// open, a SIGPIPE for it is let pass, so the write fails and Xlib's I/O
// error handler reports it; one for any other pipe (standard output read
// by a process that has ended, say) still ends the program as it would
// without the toolkit. A program's own SIGPIPE disposition is left alone.
#pragma once

namespace qw::x11 {

void watchConnectionForBrokenPipe(int fd);
void stopWatchingForBrokenPipe();

}  // namespace qw::x11
