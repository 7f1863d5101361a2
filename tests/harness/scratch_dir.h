#pragma once
// Scratch folders of the harness's servers under /tmp, each holding an
// "owner" file with the pid of the test process. A test binary killed by a
// timeout cannot tidy up (its servers die with it through the parent-death
// signal); the next server made with the same prefix removes the folders
// whose owner is gone.

#include <string>

namespace qw::test {

// A new folder /tmp/<prefix>XXXXXX owned by this process; throws
// std::runtime_error when it cannot be made.
std::string makeScratchDirectory(const std::string& prefix);

}  // namespace qw::test
