// The toolkit's part of process exit (exit, return from main, the default
// close action): only what must outlive the process or what nobody else will
// do. Windows, contexts and memory go with the process; glutExit is the
// full teardown for programs that go on.
#pragma once

namespace qw {

// Installs the exit handler once; call after the backend has opened.
void guardProcessExit();

}  // namespace qw
