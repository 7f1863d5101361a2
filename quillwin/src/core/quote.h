// Text from outside the process (files, device streams, the command line,
// other clients) made safe to repeat in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw {

// Printable ASCII and well-formed UTF-8 stay as they are; a backslash is
// doubled, \n \r \t are written so, and every other byte (controls, DEL,
// C1 controls, stray or overlong UTF-8) as \xHH. Text longer than maxBytes
// is cut there and ends in "...".
std::string quoteText(std::string_view text, std::size_t maxBytes = 80);

}  // namespace qw
