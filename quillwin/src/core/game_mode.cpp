#include "game_mode.h"

#include <cctype>

namespace qw {

namespace {

bool number(const std::string& t, size_t& pos, int& value) {
    size_t start = pos;
    long v = 0;
    while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) {
        v = v * 10 + (t[pos++] - '0');
        if (v > 100000)
            return false;
    }
    value = int(v);
    return pos > start;
}

}  // namespace

bool parseGameModeString(const std::string& text, GameModeRequest& out) {
    GameModeRequest r;
    size_t pos = 0;
    if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        if (!number(text, pos, r.width) || pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X'))
            return false;
        ++pos;
        if (!number(text, pos, r.height) || r.width <= 0 || r.height <= 0)
            return false;
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!number(text, pos, r.bitsPerPixel) || r.bitsPerPixel <= 0)
            return false;
    }
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        if (!number(text, pos, r.refreshRate) || r.refreshRate <= 0)
            return false;
    }
    if (pos != text.size() || text.empty())
        return false;
    out = r;
    return true;
}

}  // namespace qw
