// Quoting outside text: whatever comes in, what goes out holds no control
// byte, no C1 control and no broken UTF-8, and its length is bounded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/quote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t limit = 40;
    std::string out = qw::quoteText(text, limit);
    if (out.size() > 4 * limit + 3)
        std::abort();
    for (size_t i = 0; i < out.size();) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 || c == 0x7F)
            std::abort();
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A kept multi-byte character: a lead byte of U+00A0 or above, then
        // continuation bytes.
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (c < 0xC2 || c > 0xF4 || i + n > out.size())
            std::abort();
        if (c == 0xC2 && static_cast<unsigned char>(out[i + 1]) < 0xA0)
            std::abort();  // C1 controls must have been escaped
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80)
                std::abort();
        i += n;
    }
    return 0;
}
