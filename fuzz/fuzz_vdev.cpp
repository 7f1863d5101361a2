// -vdev streams: bytes cut into lines in chunks of any size, each line
// parsed; one piece per line however long, lines within their limit and
// events within their ranges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/quote.h"
#include "devices/vdev_parser.h"

using qw::vdev::Kind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks a chunk of 1 to 64 bytes: 63 gives 64, and 64 gives 1 again. It is
    // never 0, or the feeding loop would not advance.
    const size_t chunk = 1 + data[0] % 64;
    const size_t limit = 64;
    qw::vdev::LineAssembler assembler(limit);
    std::vector<qw::vdev::LineAssembler::Piece> pieces;
    const char* text = reinterpret_cast<const char*>(data + 1);
    // The stream is the size - 1 bytes after the first; with none, the loop does not run and no
    // piece is expected.
    for (size_t at = 0; at < size - 1; at += chunk)
        assembler.feed(text + at, std::min(chunk, size - 1 - at), pieces);
    // Hands over a last line that has no newline, so it must come before the pieces are counted.
    assembler.finish(pieces);
    size_t lineEnds = std::count(text, text + size - 1, '\n');
    // text starts one byte into data, so text[size - 2] is the last stream byte. "a\nb" has one
    // newline and an open tail, so two pieces; "a\n" gives one.
    bool unended = size > 1 && text[size - 2] != '\n';
    if (pieces.size() != lineEnds + (unended ? 1 : 0))
        std::abort();
    for (const auto& piece : pieces) {
        if (piece.text.size() > limit || piece.text.find('\n') != std::string::npos)
            std::abort();
        qw::vdev::Line line = qw::vdev::parseLine(piece.text);
        switch (line.kind) {
        case Kind::Malformed:
            if (line.error.empty())
                std::abort();
            // The result is dropped: the call is there to run the quoting on whatever error text
            // the parser made.
            qw::quoteText(line.error, 160);
            break;
        case Kind::SpaceballButton:
            if (line.v[0] < 1 || line.action == qw::vdev::Action::None)
                std::abort();
            break;
        case Kind::JoystickAxis:
            if (line.v[0] < 0 || line.v[1] < -1000 || line.v[1] > 1000)
                std::abort();
            break;
        case Kind::JoystickButton:
            if (line.v[0] < 0 || line.v[0] > 31)
                std::abort();
            break;
        case Kind::Key:
            if (line.keysym == 0 || line.action == qw::vdev::Action::None)
                std::abort();
            break;
        case Kind::PointerButton:
            if (line.v[0] < 1 || line.v[0] > 9 || line.action == qw::vdev::Action::None)
                std::abort();
            break;
        case Kind::WindowClose:
            if (line.v[0] < 1)
                std::abort();
            break;
        case Kind::Screenshot:
            if (line.path.empty() || line.path.find('#') != std::string::npos)
                std::abort();
            break;
        // The remaining kinds have no range to check here.
        default:
            break;
        }
        // Run for every piece, well-formed or not, again only to exercise the code.
        qw::vdev::quoteForMessage(piece.text);
    }
    return 0;
}
