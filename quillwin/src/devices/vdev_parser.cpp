/*
 * Turns the text of a device stream into checked Line records. LineAssembler cuts incoming chunks
 * into lines; parseLine() splits one line into words and picks a parser by the first, and most
 * parsers fill the Line through a Reader. Errors travel as data: a bad line comes back with kind
 * Malformed and a message in `error`, so look at `kind` before using any value. Parsing keeps no
 * state between lines, so rules that depend on earlier lines, such as an axis beyond the declared
 * count, are left to whoever applies them.
 */
#include "vdev_parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <vector>

#include "core/quote.h"
#include "keysym_names.h"

namespace qw::vdev {

namespace {

constexpr int JOYSTICK_AXIS_LIMIT = 1000;
// Serves as the largest count that can be declared, 32, and less one as the highest button number,
// 31.
constexpr int MAX_JOYSTICK_BUTTONS = 32;  // the joystick callback reports a 32-bit mask
constexpr int MAX_JOYSTICK_AXES = 64;
constexpr size_t QUOTE_LIMIT = 80;
constexpr int MAX_POINTER_BUTTON = 9;  // the core X protocol's buttons

// The words are views into `text`, not copies, so they are valid only as long as its characters
// are.
std::vector<std::string_view> splitWords(std::string_view text) {
    // A '#' starts a comment even inside a word: "key press a#b" gives key, press and a. The '#'
    // key itself must therefore be written numbersign.
    if (size_t hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            ++i;
        // Trailing blanks leave `start` at the end, which must not yield an empty word.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// "+5" gives 5. "+-5" keeps its '+' and is refused, as it would otherwise pass as -5.
bool toInt(std::string_view word, int& out) {
    // from_chars takes a leading '-' but not '+'.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-')
        word.remove_prefix(1);
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return !word.empty() && ec == std::errc() && ptr == end;
}

// Checks the words of one line piece by piece; the first problem found
// marks the line malformed and stops the chain of checks.
struct Reader {
    const std::vector<std::string_view>& words;
    Line& line;
    std::string_view what;  // e.g. "spaceball motion"

    // The whole line must be the keyword words plus `values` more.
    bool count(size_t values) {
        // Indexes passed to the other checks are positions in `words`, keywords included:
        // "joystick axis 0 500" has 4 words, 2 keywords plus 2 values. Those checks index `words`
        // unguarded, so this one has to pass first.
        size_t prefix = what.find(' ') == std::string_view::npos ? 1 : 2;
        if (words.size() == prefix + values)
            return true;
        line.kind = Kind::Malformed;
        line.error = "'" + std::string(what) + "' takes " + std::to_string(values) +
                     (values == 1 ? " value" : " values") + ", got " + std::to_string(words.size() - prefix);
        return false;
    }

    bool integer(size_t index, int& out) {
        if (toInt(words[index], out))
            return true;
        line.kind = Kind::Malformed;
        line.error = "'" + std::string(words[index]) + "' is not an integer";
        return false;
    }

    bool action(size_t index, bool allowMove) {
        std::string_view w = words[index];
        if (w == "down")
            line.action = Action::Down;
        else if (w == "up")
            line.action = Action::Up;
        else if (allowMove && w == "move")
            line.action = Action::Move;
        else {
            line.kind = Kind::Malformed;
            line.error = "expected " + std::string(allowMove ? "down, move or up" : "down or up") +
                         ", got '" + std::string(w) + "'";
            return false;
        }
        return true;
    }

    // press|release, as Down|Up.
    bool pressRelease(size_t index) {
        std::string_view w = words[index];
        if (w == "press" || w == "release") {
            line.action = w == "press" ? Action::Down : Action::Up;
            return true;
        }
        line.kind = Kind::Malformed;
        line.error = "expected press or release, got '" + std::string(w) + "'";
        return false;
    }

    bool atLeast(int value, int minimum, const char* name) {
        if (value >= minimum)
            return true;
        line.kind = Kind::Malformed;
        line.error = std::string(name) + " must be " + std::to_string(minimum) + " or more, got " +
                     std::to_string(value);
        return false;
    }

    bool within(int value, int low, int high, const char* name) {
        if (value >= low && value <= high)
            return true;
        line.kind = Kind::Malformed;
        line.error = std::string(name) + " must be within " + std::to_string(low) + ".." +
                     std::to_string(high) + ", got " + std::to_string(value);
        return false;
    }
};

Line malformed(std::string error) {
    Line line;
    line.kind = Kind::Malformed;
    line.error = std::move(error);
    return line;
}

Line parseSpaceball(const std::vector<std::string_view>& w) {
    if (w.size() < 2)
        return malformed("'spaceball' needs an event: motion, rotate or button");
    Line line;
    if (w[1] == "motion" || w[1] == "rotate") {
        Reader rd{w, line, w[1] == "motion" ? "spaceball motion" : "spaceball rotate"};
        // The kind is set before the checks because a failing check overwrites it with Malformed;
        // set afterwards, it would hide the error. The parsers below that use a Reader keep the
        // same order.
        line.kind = w[1] == "motion" ? Kind::SpaceballMotion : Kind::SpaceballRotate;
        // Each && stops at the first failure, keeping the first message. The last check stands
        // outside the condition since nothing follows it, and it marks the line itself if it
        // fails.
        if (rd.count(3) && rd.integer(2, line.v[0]) && rd.integer(3, line.v[1]))
            rd.integer(4, line.v[2]);
        return line;
    }
    if (w[1] == "button") {
        Reader rd{w, line, "spaceball button"};
        line.kind = Kind::SpaceballButton;
        if (rd.count(2) && rd.integer(2, line.v[0]) && rd.atLeast(line.v[0], 1, "spaceball button number"))
            rd.action(3, false);
        return line;
    }
    return malformed("unknown spaceball event '" + std::string(w[1]) + "' (expected motion, rotate or button)");
}

// A second word other than axis or button is read as part of a declaration, so "joystick 2 8"
// gives 2 axes and 8 buttons, and "joystick hat 1" fails because 'hat' is not an integer.
Line parseJoystick(const std::vector<std::string_view>& w) {
    Line line;
    if (w.size() >= 2 && w[1] == "axis") {
        Reader rd{w, line, "joystick axis"};
        line.kind = Kind::JoystickAxis;
        // Only the lower bound of the axis number is known here; VirtualJoystick::apply() compares
        // it with the declared count.
        if (rd.count(2) && rd.integer(2, line.v[0]) && rd.atLeast(line.v[0], 0, "joystick axis number") &&
            rd.integer(3, line.v[1]))
            rd.within(line.v[1], -JOYSTICK_AXIS_LIMIT, JOYSTICK_AXIS_LIMIT, "joystick axis value");
        return line;
    }
    if (w.size() >= 2 && w[1] == "button") {
        Reader rd{w, line, "joystick button"};
        line.kind = Kind::JoystickButton;
        if (rd.count(2) && rd.integer(2, line.v[0]) &&
            rd.within(line.v[0], 0, MAX_JOYSTICK_BUTTONS - 1, "joystick button number"))
            rd.action(3, false);
        return line;
    }
    Reader rd{w, line, "joystick"};
    line.kind = Kind::JoystickDeclare;
    if (rd.count(2) && rd.integer(1, line.v[0]) &&
        rd.within(line.v[0], 0, MAX_JOYSTICK_AXES, "joystick axis count") && rd.integer(2, line.v[1]))
        rd.within(line.v[1], 0, MAX_JOYSTICK_BUTTONS, "joystick button count");
    return line;
}

Line parseTouch(const std::vector<std::string_view>& w) {
    Line line;
    Reader rd{w, line, "touch"};
    line.kind = Kind::Touch;
    // "touch 0 move 10 20" gives v = 0, 10, 20 and action Move; the action word takes no slot in
    // v.
    if (rd.count(4) && rd.integer(1, line.v[0]) && rd.atLeast(line.v[0], 0, "touch id") && rd.action(2, true) &&
        rd.integer(3, line.v[1]))
        rd.integer(4, line.v[2]);
    return line;
}

Line parseTablet(const std::vector<std::string_view>& w) {
    Line line;
    if (w.size() >= 2 && w[1] == "motion") {
        Reader rd{w, line, "tablet motion"};
        line.kind = Kind::TabletMotion;
        if (rd.count(2) && rd.integer(2, line.v[0]))
            rd.integer(3, line.v[1]);
        return line;
    }
    if (w.size() >= 2 && w[1] == "button") {
        Reader rd{w, line, "tablet button"};
        line.kind = Kind::TabletButton;
        // Positions in v and in the words part ways after the action: "tablet button 1 down 5 6"
        // gives v = 1, 5, 6.
        if (rd.count(4) && rd.integer(2, line.v[0]) && rd.atLeast(line.v[0], 1, "tablet button number") &&
            rd.action(3, false) && rd.integer(4, line.v[1]))
            rd.integer(5, line.v[2]);
        return line;
    }
    return malformed("'tablet' needs an event: motion or button");
}

Line parseKey(const std::vector<std::string_view>& w) {
    Line line;
    Reader rd{w, line, "key"};
    line.kind = Kind::Key;
    // On failure the Reader has already filled in the error. Passing count() also makes w[2] below
    // valid.
    if (!rd.count(2) || !rd.pressRelease(1))
        return line;
    if (std::optional<unsigned long> keysym = keysymFromName(w[2]))
        line.keysym = *keysym;
    else
        return malformed("unknown key name '" + std::string(w[2]) + "'");
    return line;
}

Line parsePointer(const std::vector<std::string_view>& w) {
    Line line;
    if (w.size() >= 2 && w[1] == "move") {
        Reader rd{w, line, "pointer move"};
        line.kind = Kind::PointerMove;
        if (rd.count(2) && rd.integer(2, line.v[0]))
            rd.integer(3, line.v[1]);
        return line;
    }
    if (w.size() >= 2 && w[1] == "button") {
        Reader rd{w, line, "pointer button"};
        line.kind = Kind::PointerButton;
        // Pointer buttons are written press or release but stored as Down or Up, the same Action
        // values the other buttons use.
        if (rd.count(2) && rd.integer(2, line.v[0]) &&
            rd.within(line.v[0], 1, MAX_POINTER_BUTTON, "pointer button number"))
            rd.pressRelease(3);
        return line;
    }
    return malformed("'pointer' needs an event: move or button");
}

Line parseWindow(const std::vector<std::string_view>& w) {
    Line line;
    if (w.size() >= 2 && w[1] == "close") {
        Reader rd{w, line, "window close"};
        line.kind = Kind::WindowClose;
        // Window ids start at 1, so 0 and negative ids are refused here; whether such a window
        // exists is not checked.
        if (rd.count(1) && rd.integer(2, line.v[0]))
            rd.atLeast(line.v[0], 1, "window id");
        return line;
    }
    return malformed("'window' needs an event: close");
}

// The path is the rest of the line (comment and outer blanks taken off), so
// it may hold blanks.
Line parseScreenshot(std::string_view text) {
    if (size_t hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // Leading blanks go first so that the keyword is at the front; parseLine() has already matched
    // it as the first word, so removing its length stays inside the text.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    text.remove_prefix(std::string_view("screenshot").size());
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return malformed("'screenshot' needs a file name");
    Line line;
    line.kind = Kind::Screenshot;
    // Copied, since `text` views the caller's buffer. "screenshot my shot.png # x" gives "my
    // shot.png".
    line.path = std::string(text);
    return line;
}

}  // namespace

Line parseLine(std::string_view text) {
    // Not text: a NUL would also hide the rest of the line from messages.
    if (text.find('\0') != std::string_view::npos)
        return malformed("NUL byte in the line");
    std::vector<std::string_view> w = splitWords(text);
    // A blank or comment-only line is not an error and yields a default Line.
    if (w.empty())
        return Line{};
    std::string_view device = w[0];
    if (device == "spaceball")
        return parseSpaceball(w);
    if (device == "joystick")
        return parseJoystick(w);
    if (device == "touch")
        return parseTouch(w);
    if (device == "tablet")
        return parseTablet(w);
    if (device == "key")
        return parseKey(w);
    if (device == "pointer")
        return parsePointer(w);
    if (device == "window")
        return parseWindow(w);
    // Gets the raw text because the split words have lost the blanks inside a path.
    if (device == "screenshot")
        return parseScreenshot(text);
    Line line;
    if (device == "dial") {
        Reader rd{w, line, "dial"};
        line.kind = Kind::Dial;
        if (rd.count(2) && rd.integer(1, line.v[0]) && rd.atLeast(line.v[0], 1, "dial number"))
            rd.integer(2, line.v[1]);
        return line;
    }
    if (device == "buttonbox") {
        Reader rd{w, line, "buttonbox"};
        line.kind = Kind::ButtonBox;
        if (rd.count(2) && rd.integer(1, line.v[0]) && rd.atLeast(line.v[0], 1, "buttonbox button number"))
            rd.action(2, false);
        return line;
    }
    return malformed("unknown device '" + std::string(device) + "'");
}

// Null for Blank and Malformed, so test the result before using it as text.
const char* deviceName(Kind kind) {
    switch (kind) {
    case Kind::SpaceballMotion:
    case Kind::SpaceballRotate:
    case Kind::SpaceballButton:
        return "spaceball";
    case Kind::JoystickDeclare:
    case Kind::JoystickAxis:
    case Kind::JoystickButton:
        return "joystick";
    case Kind::Touch:
        return "touch";
    case Kind::TabletMotion:
    case Kind::TabletButton:
        return "tablet";
    case Kind::Dial:
        return "dial";
    case Kind::ButtonBox:
        return "buttonbox";
    case Kind::Key:
        return "key";
    case Kind::PointerMove:
    case Kind::PointerButton:
        return "pointer";
    case Kind::WindowClose:
        return "window";
    case Kind::Screenshot:
        return "screenshot";
    case Kind::Blank:
    case Kind::Malformed:
        break;
    }
    return nullptr;
}

std::string quoteForMessage(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return quoteText(text, QUOTE_LIMIT);
}

// Pieces are appended to `out`, and one call may add none, one or several. Between calls partial_
// holds at most the first limit_ characters of the open line, while openLength_ counts all of
// them.
void LineAssembler::feed(const char* data, size_t size, std::vector<Piece>& out) {
    const char* end = data + size;
    while (data < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
        const char* stop = lineEnd ? lineEnd : end;
        size_t length = size_t(stop - data);
        if (partial_.size() < limit_)
            partial_.append(data, std::min(length, limit_ - partial_.size()));
        openLength_ += length;
        if (!lineEnd)
            return;
        // With limit_ 4, the chunks "abc" and "def\n" give the piece "abcd" with the flag true,
        // since openLength_ is 6; a line of exactly 4 characters gets false.
        out.push_back(Piece{std::move(partial_), openLength_ > limit_});
        partial_.clear();
        openLength_ = 0;
        data = lineEnd + 1;
    }
}

void LineAssembler::finish(std::vector<Piece>& out) {
    // Delivers a last line that has no newline. Nothing is added when the stream ended right after
    // one, whereas an empty line inside the stream does give an empty piece through feed().
    if (openLength_ > 0)
        out.push_back(Piece{std::move(partial_), openLength_ > limit_});
    partial_.clear();
    openLength_ = 0;
}

}  // namespace qw::vdev
