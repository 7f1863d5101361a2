/*
 * Reads the string in one pass from left to right, pos moving past each part, and writes to out
 * once the whole text has matched, so a failed parse leaves the caller's request alone.
 */
#include "game_mode.h"

#include "scan.h"

namespace qw {

bool parseGameModeString(const std::string& text, GameModeRequest& out) {
    GameModeRequest r;
    size_t pos = 0;
    if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        if (!scanUnsigned(text, pos, r.width, 100000) || pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X'))
            return false;
        ++pos;
        if (!scanUnsigned(text, pos, r.height, 100000) || r.width <= 0 || r.height <= 0)
            return false;
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!scanUnsigned(text, pos, r.bitsPerPixel, 100000) || r.bitsPerPixel <= 0)
            return false;
    }
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        if (!scanUnsigned(text, pos, r.refreshRate, 100000) || r.refreshRate <= 0)
            return false;
    }
    // "800x600@60" gets here with bitsPerPixel still -1; leftover text such as "800x600 " fails.
    if (pos != text.size() || text.empty())
        return false;
    out = r;
    return true;
}

}  // namespace qw
