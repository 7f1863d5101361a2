// A backend that cannot deliver a piece of synthetic input (a key its
// keyboard map lacks, say) says why here; the device stream that wrote the
// input warns, naming its line.
#pragma once

#include <string>

namespace qw {

void reportUndeliveredInput(const std::string& reason);

}  // namespace qw
