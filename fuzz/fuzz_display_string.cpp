// glutInitDisplayString criteria: any text gives a request and a bounded
// number of warnings, each free of control bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_checks.h"

#include "core/display_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    qw::parseDisplayString(text, warnings);
    if (warnings.size() > 21)
        std::abort();
    requirePrintable(warnings);
    return 0;
}
