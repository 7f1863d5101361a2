// Checks the fuzz targets share.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// Messages that repeat outside input must carry no control byte.
inline void requirePrintable(const std::vector<std::string>& messages) {
    for (const std::string& m : messages)
        for (unsigned char c : m)
            if (c < 0x20 || c == 0x7F)
                std::abort();
}
