/*
 * Copies text into a message-ready form, advancing by one printable ASCII byte, one whole UTF-8
 * character or one escaped byte at a time. quoteText makes the choice for each position and asks
 * printableUtf8Length about bytes from 0x80 up; a 0 from it means that just this byte is escaped
 * and scanning resumes at the next.
 */
#include "quote.h"

namespace qw {

namespace {

// Length of the well-formed UTF-8 sequence for a character of U+00A0 or
// above at text[i], or 0.
std::size_t printableUtf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length;
    unsigned long code;
    // The lead byte gives the length and the top bits of the code. Continuation bytes, and leads
    // that could only start overlong or too large codes, fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Indexed by length, to refuse overlong forms, and C1 controls through 0xA0. C3 A9 gives 3 <<
    // 6 | 0x29 = 0xE9 and passes; C2 85 gives 0x85 and fails.
    const unsigned long smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string quoteText(std::string_view text, std::size_t maxBytes) {
    static const char hex[] = "0123456789abcdef";
    const bool cut = text.size() > maxBytes;
    // The cut counts input bytes and may split a character, whose leftover bytes then come out as
    // \xHH. Escapes can make the result longer than maxBytes.
    if (cut)
        text = text.substr(0, maxBytes);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\')
                out += '\\';
            out += char(c);
            ++i;
        } else if (std::size_t n = c >= 0x80 ? printableUtf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += '\\';
            switch (c) {
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += 'x';
                // The two hex digits are the high and low halves of the byte: 0x1B is written
                // \x1b.
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            ++i;
        }
    }
    if (cut)
        out += "...";
    return out;
}

}  // namespace qw
