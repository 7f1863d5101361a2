// The line format of virtual device streams (-vdev). One event per line,
// integers only, '#' starts a comment:
//
//   spaceball motion X Y Z        spaceball rotate X Y Z
//   spaceball button N down|up    (N from 1)
//   joystick AXES BUTTONS         declares a joystick
//   joystick axis N VALUE         (N from 0, VALUE -1000..1000)
//   joystick button N down|up     (N from 0)
//   touch ID down|move|up X Y     (ID from 0, X Y on the screen)
//   tablet motion X Y             tablet button N down|up X Y (N from 1)
//   dial N VALUE                  (N from 1)
//   buttonbox N down|up           (N from 1)
//   key press|release NAME        (NAME one printable character or an X keysym name)
//   pointer move X Y              (on the screen)
//   pointer button N press|release  (N the X button number 1..9)
//   window close ID               (the toolkit's window number)
//   screenshot PATH               (the rest of the line)
//
// Parsing is pure: no state, no I/O, so it can be tested on its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qw::vdev {

enum class Kind {
    Blank,            // empty or comment only: nothing to do
    Malformed,        // see Line::error
    SpaceballMotion,  // v = x, y, z
    SpaceballRotate,  // v = x, y, z
    SpaceballButton,  // v[0] = button from 1; action
    JoystickDeclare,  // v[0] = axes, v[1] = buttons
    JoystickAxis,     // v[0] = axis from 0, v[1] = value
    JoystickButton,   // v[0] = button from 0; action
    Touch,            // v[0] = contact id; action; v[1], v[2] = screen x, y
    TabletMotion,     // v[0], v[1] = x, y
    TabletButton,     // v[0] = button from 1; action; v[1], v[2] = x, y
    Dial,             // v[0] = dial from 1, v[1] = value
    ButtonBox,        // v[0] = button from 1; action
    Key,              // keysym; action Down (press) or Up (release)
    PointerMove,      // v[0], v[1] = screen x, y
    PointerButton,    // v[0] = X button 1..9; action Down (press) or Up (release)
    WindowClose,      // v[0] = toolkit window id from 1
    Screenshot,       // path
};

enum class Action { None, Down, Up, Move };

struct Line {
    Kind kind = Kind::Blank;
    Action action = Action::None;
    int v[3] = {0, 0, 0};
    unsigned long keysym = 0;  // Key
    std::string path;          // Screenshot
    std::string error;  // for Malformed: what is wrong, readable on its own
};

Line parseLine(std::string_view text);

// The device family a kind belongs to ("spaceball", "joystick", ...), or
// null for Blank and Malformed.
const char* deviceName(Kind kind);

// The line made safe and short enough to quote in a warning (see
// quoteText), without its line end.
std::string quoteForMessage(std::string_view text);

// Cuts a byte stream into lines as it arrives. Memory stays bounded: a line
// longer than the limit keeps only its first `limit` bytes and is handed on
// once, marked tooLong, when its line end (or the stream's end) comes; the
// rest of it is skipped without being kept.
class LineAssembler {
public:
    struct Piece {
        std::string text;  // without the line end
        bool tooLong = false;
    };

    explicit LineAssembler(size_t limit = 1024) : limit_(limit) {}

    // Appends the lines completed by data to out.
    void feed(const char* data, size_t size, std::vector<Piece>& out);
    // The stream ended: a last line without a line end, if any, goes to out.
    void finish(std::vector<Piece>& out);
    // Bytes of the line not yet ended, skipped ones included.
    unsigned long long openLineLength() const { return openLength_; }

private:
    size_t limit_;
    std::string partial_;
    unsigned long long openLength_ = 0;
};

}  // namespace qw::vdev
