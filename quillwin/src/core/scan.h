// Small text-scanning helpers for the option and mode-string parsers.
#pragma once

#include <cctype>
#include <string>

namespace qw {

// Reads an unsigned decimal number at text[pos], advancing pos past it.
// False when no digit is there or the value exceeds limit.
inline bool scanUnsigned(const std::string& text, size_t& pos, int& value, long long limit) {
    size_t start = pos;
    long long v = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        v = v * 10 + (text[pos] - '0');
        if (v > limit)
            return false;
        ++pos;
    }
    value = int(v);
    return pos > start;
}

}  // namespace qw
