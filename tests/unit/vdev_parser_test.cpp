/*
 * Checks the virtual device stream from the bottom up: single text lines, the joining of bytes
 * into lines, reading from real files and FIFOs, and finally the device answers a stream leads to.
 * Parser and assembler tests need no set-up. The stream fixture makes a temporary directory with
 * one path for the file or FIFO, and the device fixture builds on it, adding a global list of
 * warnings. A stream has to be open before a test writer opens the FIFO, as the writers do not
 * wait for a reader.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>

#include "core/state.h"
#include "devices/devices.h"
#include "devices/vdev_parser.h"
#include "devices/vdev_stream.h"

namespace {

using qw::vdev::Action;
using qw::vdev::Kind;
using qw::vdev::Line;
using qw::vdev::parseLine;

// Numbers land in v[] in the order written, and slots a line does not use stay 0. For a tablet
// button that means the button in v[0] and the position in v[1] and v[2], with down or up held
// apart in action. Blanks around words, a leading plus sign, a final carriage return and a
// trailing comment are all accepted.
TEST(VdevParser, AcceptsEveryEventOfTheFormat) {
    struct Case {
        const char* text;
        Kind kind;
        Action action;
        int v0, v1, v2;
    } cases[] = {
        {"spaceball motion 1000 -20 3", Kind::SpaceballMotion, Action::None, 1000, -20, 3},
        {"spaceball rotate 0 0 -1000", Kind::SpaceballRotate, Action::None, 0, 0, -1000},
        {"  spaceball\tmotion  +5 6 7  ", Kind::SpaceballMotion, Action::None, 5, 6, 7},
        {"spaceball rotate 2147483647 -2147483648 0", Kind::SpaceballRotate, Action::None, 2147483647, -2147483647 - 1, 0},
        {"spaceball button 1 down", Kind::SpaceballButton, Action::Down, 1, 0, 0},
        {"spaceball button 9 up # the last one", Kind::SpaceballButton, Action::Up, 9, 0, 0},
        {"spaceball motion 1 2 3\r", Kind::SpaceballMotion, Action::None, 1, 2, 3},
        {"spaceball motion 1 2 3# comment glued on", Kind::SpaceballMotion, Action::None, 1, 2, 3},
        {"joystick 6 32", Kind::JoystickDeclare, Action::None, 6, 32, 0},
        {"joystick 64 0", Kind::JoystickDeclare, Action::None, 64, 0, 0},
        {"joystick axis 0 -1000", Kind::JoystickAxis, Action::None, 0, -1000, 0},
        {"joystick button 31 down", Kind::JoystickButton, Action::Down, 31, 0, 0},
        {"touch 3 move 120 -4", Kind::Touch, Action::Move, 3, 120, -4},
        {"tablet motion 10 20", Kind::TabletMotion, Action::None, 10, 20, 0},
        {"tablet button 2 up 30 40", Kind::TabletButton, Action::Up, 2, 30, 40},
        {"dial 4 -90", Kind::Dial, Action::None, 4, -90, 0},
        {"buttonbox 7 down", Kind::ButtonBox, Action::Down, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Line line = parseLine(c.text);
        EXPECT_EQ(c.kind, line.kind) << line.error;
        EXPECT_EQ(c.action, line.action);
        EXPECT_EQ(c.v0, line.v[0]);
        EXPECT_EQ(c.v1, line.v[1]);
        EXPECT_EQ(c.v2, line.v[2]);
        EXPECT_TRUE(line.error.empty());
    }
}

// Press and release are reported as Down and Up, the same actions the other devices use. A
// printable character stands for its own code and other keys go by their X11 keysym names; '#'
// needs the name numbersign because the character itself starts a comment. A screenshot path keeps
// its inner blanks but loses those around it and the comment.
TEST(VdevParser, ReadsKeyboardPointerWindowAndScreenshotLines) {
    struct Case {
        const char* text;
        Kind kind;
        Action action;
        unsigned long keysym;
        int v0, v1;
        const char* path;
    } cases[] = {
        {"key press a", Kind::Key, Action::Down, 'a', 0, 0, ""},
        {"key release A", Kind::Key, Action::Up, 'A', 0, 0, ""},
        {"key press ~", Kind::Key, Action::Down, '~', 0, 0, ""},
        {"key press numbersign", Kind::Key, Action::Down, '#', 0, 0, ""},
        {"key press space", Kind::Key, Action::Down, ' ', 0, 0, ""},
        {"key press Return", Kind::Key, Action::Down, 0xff0d, 0, 0, ""},
        {"key press Escape", Kind::Key, Action::Down, 0xff1b, 0, 0, ""},
        {"key release F1", Kind::Key, Action::Up, 0xffbe, 0, 0, ""},
        {"key press F12", Kind::Key, Action::Down, 0xffc9, 0, 0, ""},
        {"key press Left", Kind::Key, Action::Down, 0xff51, 0, 0, ""},
        {"key press Page_Down", Kind::Key, Action::Down, 0xff56, 0, 0, ""},
        {"key press Shift_L", Kind::Key, Action::Down, 0xffe1, 0, 0, ""},
        {"key press Control_R", Kind::Key, Action::Down, 0xffe4, 0, 0, ""},
        {"key press Alt_L", Kind::Key, Action::Down, 0xffe9, 0, 0, ""},
        {"key press Super_R", Kind::Key, Action::Down, 0xffec, 0, 0, ""},
        {"key press KP_7", Kind::Key, Action::Down, 0xffb7, 0, 0, ""},
        {"key press KP_Enter", Kind::Key, Action::Down, 0xff8d, 0, 0, ""},
        {"key press Delete", Kind::Key, Action::Down, 0xffff, 0, 0, ""},
        {"pointer move 0 1023", Kind::PointerMove, Action::None, 0, 0, 1023, ""},
        {"pointer move -5 7", Kind::PointerMove, Action::None, 0, -5, 7, ""},
        {"pointer button 1 press", Kind::PointerButton, Action::Down, 0, 1, 0, ""},
        {"pointer button 9 release", Kind::PointerButton, Action::Up, 0, 9, 0, ""},
        {"window close 3", Kind::WindowClose, Action::None, 0, 3, 0, ""},
        {"screenshot /tmp/shot.png", Kind::Screenshot, Action::None, 0, 0, 0, "/tmp/shot.png"},
        {"  screenshot\t my shots/a b.png  # kept", Kind::Screenshot, Action::None, 0, 0, 0, "my shots/a b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Line line = parseLine(c.text);
        EXPECT_EQ(c.kind, line.kind) << line.error;
        EXPECT_EQ(c.action, line.action);
        EXPECT_EQ(c.keysym, line.keysym);
        EXPECT_EQ(c.v0, line.v[0]);
        EXPECT_EQ(c.v1, line.v[1]);
        EXPECT_EQ(c.path, line.path);
    }
}

// A lone carriage return is what an empty line of a file with CRLF line ends leaves, so it must
// count as blank and not as an unknown device.
TEST(VdevParser, BlankAndCommentLinesCarryNothing) {
    for (const char* text : {"", "   \t ", "# spaceball motion 1 2 3", "   # note", "\r"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Kind::Blank, parseLine(text).kind);
    }
}

// A bad line gives the Malformed kind plus a message, and nothing is clamped or wrapped:
// 2147483648 is one more than an int holds and is refused as no integer. Device and key names are
// case-sensitive, so 'Spaceball' and 'return' are both unknown.
TEST(VdevParser, RejectsMalformedLinesWithAReason) {
    struct Case {
        const char* text;
        const char* reason;  // a part of the message that says what is wrong
    } cases[] = {
        {"spaceball motion 1 2", "takes 3 values, got 2"},
        {"spaceball motion 1 2 3 4", "takes 3 values, got 4"},
        {"spaceball rotate 1 x 3", "'x' is not an integer"},
        {"spaceball motion 1.5 2 3", "'1.5' is not an integer"},
        {"spaceball motion 2147483648 0 0", "'2147483648' is not an integer"},
        {"spaceball motion ++1 0 0", "'++1' is not an integer"},
        {"spaceball motion +-1 0 0", "'+-1' is not an integer"},
        {"spaceball motion + 0 0", "'+' is not an integer"},
        {"spaceball button 0 down", "spaceball button number must be 1 or more, got 0"},
        {"spaceball button 1 pressed", "expected down or up, got 'pressed'"},
        {"spaceball button 1", "takes 2 values, got 1"},
        {"spaceball spin 1 2 3", "unknown spaceball event 'spin'"},
        {"spaceball", "needs an event"},
        {"Spaceball motion 1 2 3", "unknown device 'Spaceball'"},
        {"mouse 1 2", "unknown device 'mouse'"},
        {"joystick axis 0 1001", "joystick axis value must be within -1000..1000, got 1001"},
        {"joystick button 32 down", "joystick button number must be within 0..31"},
        {"joystick 2", "'joystick' takes 2 values, got 1"},
        {"joystick 65 2", "joystick axis count must be within 0..64, got 65"},
        {"joystick 2 33", "joystick button count must be within 0..32, got 33"},
        {"touch 1 hover 3 4", "expected down, move or up, got 'hover'"},
        {"tablet", "'tablet' needs an event"},
        {"buttonbox 1 move", "expected down or up"},
        // Dial, button-box and tablet button numbers start at 1.
        {"dial 0 5", "dial number must be 1 or more, got 0"},
        {"buttonbox 0 down", "buttonbox button number must be 1 or more, got 0"},
        {"tablet button 0 down 1 2", "tablet button number must be 1 or more, got 0"},
        {"touch -1 down 1 2", "touch id must be 0 or more, got -1"},
        {"key press NoSuchKey", "unknown key name 'NoSuchKey'"},
        {"key press return", "unknown key name 'return'"},
        {"key press ab", "unknown key name 'ab'"},
        {"key hold a", "expected press or release, got 'hold'"},
        {"key press", "'key' takes 2 values, got 1"},
        {"pointer move 10", "'pointer move' takes 2 values, got 1"},
        {"pointer move 10 y", "'y' is not an integer"},
        {"pointer button 0 press", "pointer button number must be within 1..9, got 0"},
        {"pointer button 10 press", "pointer button number must be within 1..9, got 10"},
        {"pointer button 1 down", "expected press or release, got 'down'"},
        {"pointer wiggle", "'pointer' needs an event"},
        {"window close 0", "window id must be 1 or more, got 0"},
        {"window close", "'window close' takes 1 value, got 0"},
        {"window open 1", "'window' needs an event"},
        {"screenshot", "'screenshot' needs a file name"},
        {"screenshot   # no name", "'screenshot' needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Line line = parseLine(c.text);
        EXPECT_EQ(Kind::Malformed, line.kind);
        // Looks for the reason anywhere in the message, so text around it may change without
        // breaking the test.
        EXPECT_NE(std::string::npos, line.error.find(c.reason)) << "error was: " << line.error;
    }
}

// The name is the first word of the line, shared by all kinds of one device. Malformed belongs to
// no device and gives a null pointer, which a caller has to check before printing.
TEST(VdevParser, SaysWhichDeviceALineIsFor) {
    EXPECT_STREQ("spaceball", qw::vdev::deviceName(Kind::SpaceballButton));
    EXPECT_STREQ("joystick", qw::vdev::deviceName(Kind::JoystickAxis));
    EXPECT_STREQ("touch", qw::vdev::deviceName(Kind::Touch));
    EXPECT_STREQ("tablet", qw::vdev::deviceName(Kind::TabletButton));
    EXPECT_STREQ("dial", qw::vdev::deviceName(Kind::Dial));
    EXPECT_STREQ("buttonbox", qw::vdev::deviceName(Kind::ButtonBox));
    EXPECT_STREQ("key", qw::vdev::deviceName(Kind::Key));
    EXPECT_STREQ("pointer", qw::vdev::deviceName(Kind::PointerButton));
    EXPECT_STREQ("window", qw::vdev::deviceName(Kind::WindowClose));
    EXPECT_STREQ("screenshot", qw::vdev::deviceName(Kind::Screenshot));
    EXPECT_EQ(nullptr, qw::vdev::deviceName(Kind::Malformed));
}

// Control bytes become \xNN, a final carriage return is dropped, and more than 80 characters are
// cut and marked with dots. A percent sign passes through unchanged, so the result fits as an
// argument to a format but not as the format itself.
TEST(VdevParser, QuotesLinesSafely) {
    EXPECT_EQ("spaceball motion 1 2 3", qw::vdev::quoteForMessage("spaceball motion 1 2 3\r"));
    // The explicit length of 7 keeps the bytes behind the NUL. The literal is split after \x1b
    // because the following b is a hex digit and would otherwise join the escape.
    EXPECT_EQ("a\\x1bb\\x00c%d", qw::vdev::quoteForMessage(std::string("a\x1b" "b\0c%d", 7)));
    std::string longText(200, 'x');
    EXPECT_EQ(std::string(80, 'x') + "...", qw::vdev::quoteForMessage(longText));
}

// Flattens pieces to strings so that whole lists can be compared at once, with the too-long flag
// written into the text.
std::vector<std::string> texts(const std::vector<qw::vdev::LineAssembler::Piece>& pieces) {
    std::vector<std::string> out;
    for (auto& p : pieces)
        out.push_back(p.text + (p.tooLong ? " [too long]" : ""));
    return out;
}

TEST(VdevLineAssembler, JoinsLinesSplitAcrossReads) {
    qw::vdev::LineAssembler assembler;
    std::vector<qw::vdev::LineAssembler::Piece> pieces;
    auto feed = [&](const std::string& data) { assembler.feed(data.data(), data.size(), pieces); };
    feed("spaceball mo");
    EXPECT_TRUE(pieces.empty());
    // The blank line comes out as an empty piece rather than being dropped; without it, later
    // lines would be counted one too low. The open tail "spaceball" stays inside the assembler.
    feed("tion 1 2 3\n\nspaceball");
    EXPECT_EQ((std::vector<std::string>{"spaceball motion 1 2 3", ""}), texts(pieces));
    // feed() and finish() append to the vector, so it is emptied between the checks.
    pieces.clear();
    feed(" button 1 up");
    assembler.finish(pieces);  // the last line needs no line end
    EXPECT_EQ((std::vector<std::string>{"spaceball button 1 up"}), texts(pieces));
    pieces.clear();
    // The first finish() took the open line, so a second one has nothing left to hand on.
    assembler.finish(pieces);
    EXPECT_TRUE(pieces.empty());
}

// A NUL spoils the line wherever it stands, even inside a comment, and a line of just one NUL is
// malformed rather than blank. The lengths are given explicitly because a string built from a
// plain literal would end at the first NUL.
TEST(VdevParser, ALineHoldingANulIsMalformed) {
    for (std::string text : {std::string("spaceball motion 1 2 3 #\0", 25), std::string("\0", 1),
                             std::string("spaceball\0motion 1 2 3", 22)}) {
        qw::vdev::Line line = qw::vdev::parseLine(text);
        EXPECT_EQ(Kind::Malformed, line.kind) << qw::vdev::quoteForMessage(text);
        EXPECT_EQ("NUL byte in the line", line.error);
    }
}

TEST(VdevLineAssembler, AnOverlongLineIsHandedOnOnceAtItsEndKeepingOnlyItsStart) {
    qw::vdev::LineAssembler assembler(8);
    std::vector<qw::vdev::LineAssembler::Piece> pieces;
    // 8 + 1536 = 1544 bytes, fed in pieces of at most 100, so the line passes the limit in the
    // first piece and then goes on over many more.
    std::string zeros(8 + 3 * 8 * 64, '\0');
    for (size_t at = 0; at < zeros.size(); at += 100)
        assembler.feed(zeros.data() + at, std::min<size_t>(100, zeros.size() - at), pieces);
    EXPECT_TRUE(pieces.empty());
    // The length counts all the bytes that came, although just the first 8 are kept, so the true
    // size of an open line stays known.
    EXPECT_EQ(zeros.size(), assembler.openLineLength());
    // Its end, when it comes, ends it as one line, and the next line is whole.
    assembler.feed("\nok\n", 4, pieces);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_TRUE(pieces[0].tooLong);
    EXPECT_EQ(std::string(8, '\0'), pieces[0].text);
    EXPECT_EQ("ok", pieces[1].text);
    EXPECT_FALSE(pieces[1].tooLong);
    EXPECT_EQ(0u, assembler.openLineLength());
}

TEST(VdevLineAssembler, CutsOverlongLinesAndResumesAfterThem) {
    qw::vdev::LineAssembler assembler(8);
    std::vector<qw::vdev::LineAssembler::Piece> pieces;
    // 20 and 9 characters are both over the limit of 8, the second by one. It also has no line
    // end, so it shows that finish() marks a cut line as well.
    std::string data = std::string(20, 'a') + "\nshort\n" + std::string(9, 'b');
    assembler.feed(data.data(), data.size(), pieces);
    assembler.finish(pieces);
    EXPECT_EQ((std::vector<std::string>{"aaaaaaaa [too long]", "short", "bbbbbbbb [too long]"}), texts(pieces));
}

// The stream on real files and FIFOs.
class VdevStream : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vdev_stream_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    // rmdir() removes only an empty directory, so the file has to go first. A test that never made
    // the file makes remove() fail, which does no harm.
    void TearDown() override {
        stream_.close();
        std::remove((dir_ + "/events").c_str());
        rmdir(dir_.c_str());
    }
    std::string path() const { return dir_ + "/events"; }

    static void writeAll(int fd, const std::string& text) {
        // An ASSERT returns from this helper alone, not from the calling test, which carries on
        // with the failure recorded.
        ASSERT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
    }
    // What a writer that opens the FIFO, writes and goes away leaves behind.
    void writeAndClose(const std::string& text) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
        // reading, where it would otherwise hang the test. The stream must therefore be open
        // already.
        int fd = open(path().c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        writeAll(fd, text);
        close(fd);
    }
    // poll() also counts a hang-up, which it reports without being asked. True thus means data or
    // a hang-up, and the tests use a false result to show that neither is pending.
    bool readable(int timeoutMs) {
        pollfd p{stream_.fd(), POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }
    // Gives each line as "number:text", which lets the tests see that numbering carries on from
    // one read to the next.
    std::vector<std::string> readLines(qw::vdev::Stream::Status expected) {
        std::vector<qw::vdev::NumberedLine> lines;
        std::string error;
        EXPECT_EQ(expected, stream_.read(lines, 1 << 20, error)) << error;
        std::vector<std::string> out;
        for (auto& l : lines)
            out.push_back(std::to_string(l.number) + ":" + l.text);
        return out;
    }

    std::string dir_;
    qw::vdev::Stream stream_;
};

TEST_F(VdevStream, FifoOutlivesItsWritersWithoutSpinning) {
    ASSERT_EQ(0, mkfifo(path().c_str(), 0600));
    std::string error;
    ASSERT_TRUE(stream_.open(path(), error)) << error;
    EXPECT_FALSE(readable(0));  // no writer yet: nothing to read, no hang-up either

    // The writer leaves in the middle of a word. The first read returns the finished line, and
    // "spaceball rot" must wait in the stream until another writer sends the rest.
    writeAndClose("spaceball motion 1 2 3\nspaceball rot");
    ASSERT_TRUE(readable(2000));
    EXPECT_EQ((std::vector<std::string>{"1:spaceball motion 1 2 3"}), readLines(qw::vdev::Stream::Status::Open));
    // The writer has gone: poll() must not keep reporting the FIFO.
    EXPECT_FALSE(readable(0));

    writeAndClose("ate 0 0 1\n");
    ASSERT_TRUE(readable(2000));
    // "spaceball rot" and "ate 0 0 1" come out as one line numbered 2, although two writers sent
    // them. The status stays Open, since a FIFO may always get another writer.
    EXPECT_EQ((std::vector<std::string>{"2:spaceball rotate 0 0 1"}), readLines(qw::vdev::Stream::Status::Open));
    EXPECT_TRUE(stream_.isOpen());
}

// A regular file can end, unlike a FIFO, so one read gives everything and the status Ended. The
// last line comes out without a line end, and comment lines are passed on with a number, as
// sorting them out is the parser's work.
TEST_F(VdevStream, RegularFileEndsAtItsEnd) {
    FILE* f = std::fopen(path().c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("# start\nspaceball button 1 down\nspaceball button 1 up", f);
    std::fclose(f);
    std::string error;
    ASSERT_TRUE(stream_.open(path(), error)) << error;
    EXPECT_EQ((std::vector<std::string>{"1:# start", "2:spaceball button 1 down", "3:spaceball button 1 up"}),
              readLines(qw::vdev::Stream::Status::Ended));
}

TEST_F(VdevStream, AnOverlongLineIsNumberedAsOneLine) {
    FILE* f = std::fopen(path().c_str(), "w");
    ASSERT_NE(nullptr, f);
    // 200 KiB is far more than the 1024 bytes of text that may be kept. If such a line were split
    // into several, the good line behind it would no longer be number 2 and messages would point
    // to the wrong place.
    std::string longLine(200 * 1024, 'x');
    std::fputs((longLine + "\nspaceball motion 1 2 3\n" + longLine).c_str(), f);
    std::fclose(f);
    std::string error;
    ASSERT_TRUE(stream_.open(path(), error)) << error;
    std::vector<qw::vdev::NumberedLine> lines;
    ASSERT_EQ(qw::vdev::Stream::Status::Ended, stream_.read(lines, 1 << 20, error)) << error;
    ASSERT_EQ(3u, lines.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i + 1, lines[i].number);
        // The first and last lines are the long ones; the last also ends with the file instead of
        // a line end.
        EXPECT_EQ(i != 1, lines[i].tooLong);
        EXPECT_LE(lines[i].text.size(), 1024u);
    }
    EXPECT_EQ("spaceball motion 1 2 3", lines[1].text);
}

// Root may write any FIFO: the stream is opened and read as nobody, for
// whom the FIFO is read-only, while the writers keep root's rights.
class AsNobody {
public:
    // Changes just the effective user id. The process can return to root later because its saved
    // id stays root; for any other user the object does nothing.
    AsNobody() : root_(geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(0, seteuid(65534));
        }
    }
    // Runs at the end of the enclosing block, so the block marks exactly which steps run without
    // root's rights. The writers are called outside such blocks, since rights are checked when a
    // file is opened.
    ~AsNobody() {
        if (root_) {
            EXPECT_EQ(0, seteuid(0));
        }
    }

private:
    bool root_;
};

// Without write permission the reader cannot hold a write end of the FIFO itself, so the leaving
// of the last writer really reaches it as a hang-up. The stream must cope with that and still
// accept later writers.
TEST_F(VdevStream, AFifoTheUserMayOnlyReadIsReadAcrossWritersWithoutSpinning) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to read as another user";
    // mkdtemp() gives the directory to its owner alone, and another user could not reach the FIFO
    // inside it.
    ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
    ASSERT_EQ(0, mkfifo(path().c_str(), 0444));
    ASSERT_EQ(0, chmod(path().c_str(), 0444));  // whatever the umask
    std::string error;
    {
        AsNobody nobody;
        ASSERT_TRUE(stream_.open(path(), error)) << error;
        EXPECT_FALSE(readable(0));
    }
    // Two writers one after the other, then one more after a read.
    writeAndClose("spaceball motion 1 2 3\n");
    // The second writer opens and leaves before anything is read. The bytes of both wait in the
    // FIFO, because the stream keeps its read end open meanwhile.
    writeAndClose("spaceball rot");
    {
        AsNobody nobody;
        ASSERT_TRUE(readable(2000));
        EXPECT_EQ((std::vector<std::string>{"1:spaceball motion 1 2 3"}), readLines(qw::vdev::Stream::Status::Open));
        // The writers have gone: poll() must not keep reporting the FIFO.
        EXPECT_FALSE(readable(0));
    }
    // Completes the half line after the hang-up was handled, so neither the kept text nor the line
    // count may be lost on the way.
    writeAndClose("ate 0 0 1\n");
    {
        AsNobody nobody;
        ASSERT_TRUE(readable(2000));
        EXPECT_EQ((std::vector<std::string>{"2:spaceball rotate 0 0 1"}), readLines(qw::vdev::Stream::Status::Open));
        EXPECT_FALSE(readable(0));
        EXPECT_TRUE(stream_.isOpen());
    }
}

// A missing path gives the system's own error text. A directory can be opened for reading on POSIX
// systems, so it has to be recognised apart from that. After both failures the stream counts as
// closed.
TEST_F(VdevStream, ReportsWhyAPathCannotBeOpened) {
    std::string error;
    EXPECT_FALSE(stream_.open(path(), error));
    EXPECT_EQ("No such file or directory", error);
    EXPECT_FALSE(stream_.open(dir_, error));
    EXPECT_EQ("is a directory", error);
    EXPECT_FALSE(stream_.isOpen());
}

// What glutDeviceGet learns from a stream given at start-up.
std::vector<std::string> g_warnings;

// Formats the message as a real handler would and cuts it at 511 characters. The handler gets no
// user pointer, so the list it fills has to be global.
void recordWarning(const char* format, va_list args) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    g_warnings.push_back(text);
}

class VdevDevices : public VdevStream {
protected:
    // The base fixture comes first because the tests need its directory; the list is emptied so
    // that warnings of an earlier test do not count.
    void SetUp() override {
        VdevStream::SetUp();
        g_warnings.clear();
        qw::state().warningFunc = recordWarning;
    }
    // Undoes the set-up in reverse: the devices shut down while the handler is still in place and
    // the directory still exists.
    void TearDown() override {
        qw::devicesShutdown();
        qw::state().warningFunc = nullptr;
        VdevStream::TearDown();
    }
    static int query(int what) {
        // Starts at -1, which no test expects, so an answer that was never written shows up.
        int answer = -1;
        EXPECT_TRUE(qw::deviceQuery(what, answer));
        return answer;
    }
};

TEST_F(VdevDevices, AStreamBringsAVirtualSpaceball) {
    EXPECT_EQ(0, query(GLUT_HAS_SPACEBALL));  // nothing opened yet
    FILE* f = std::fopen(path().c_str(), "w");
    ASSERT_NE(nullptr, f);
    // The highest number seen sets the button count, not how many buttons appeared: 40 and 3 give
    // 40.
    std::fputs("spaceball button 40 down\nspaceball button 3 up\n", f);  // read at start-up
    std::fclose(f);

    qw::devicesInit(path());
    EXPECT_EQ(1, query(GLUT_HAS_SPACEBALL));
    EXPECT_EQ(40, query(GLUT_NUM_SPACEBALL_BUTTONS));
    int unrelated = 0;
    // A false result means the question is not one for the device code, which differs from an
    // answer of 0 for a device that is absent.
    EXPECT_FALSE(qw::deviceQuery(GLUT_HAS_KEYBOARD, unrelated));
    EXPECT_TRUE(g_warnings.empty());

    // The device and its button count both go with the stream, so nothing carries over to a later
    // start.
    qw::devicesShutdown();
    EXPECT_EQ(0, query(GLUT_HAS_SPACEBALL));
    EXPECT_EQ(0, query(GLUT_NUM_SPACEBALL_BUTTONS));
}

TEST_F(VdevDevices, AStreamStandsInForTabletDialsAndButtonBoxCountingTheirHighestNumbers) {
    const int queries[] = {GLUT_HAS_TABLET, GLUT_HAS_DIAL_AND_BUTTON_BOX, GLUT_NUM_TABLET_BUTTONS, GLUT_NUM_DIALS,
                           GLUT_NUM_BUTTON_BOX_BUTTONS};
    for (int q : queries)
        EXPECT_EQ(0, query(q)) << std::hex << q;  // no stream yet
    FILE* f = std::fopen(path().c_str(), "w");
    ASSERT_NE(nullptr, f);
    // Malformed lines (number 0, a bad value) count for nothing.
    std::fputs("dial 3 90\ndial 8 x\ndial 2 1\nbuttonbox 5 down\nbuttonbox 0 up\n"
               "tablet button 4 down 10 20\ntablet button 1 up 0 0\ntablet motion 99 99\n",
               f);
    std::fclose(f);
    qw::devicesInit(path());
    // Same order as queries: tablet present, dials and buttons present, then 4 tablet buttons, 3
    // dials and 5 box buttons.
    const int expected[] = {1, 1, 4, 3, 5};
    for (size_t i = 0; i < std::size(queries); ++i)
        EXPECT_EQ(expected[i], query(queries[i])) << std::hex << queries[i];
    qw::devicesShutdown();
    for (int q : queries)
        EXPECT_EQ(0, query(q)) << std::hex << q;
}

TEST_F(VdevDevices, AnUnopenablePathIsReportedAndAddsNoDevice) {
    qw::devicesInit("");
    // Taken as the baseline, since the machine may have a spaceball of its own; a fixed 0 would
    // fail there.
    int withoutStream = query(GLUT_HAS_SPACEBALL);  // a real device, if a daemon runs here
    qw::devicesShutdown();

    qw::devicesInit(path());
    EXPECT_EQ(withoutStream, query(GLUT_HAS_SPACEBALL));
    // Exactly one warning over both starts: the run for the baseline must stay silent, and the
    // failed open must be reported once with its path and reason.
    ASSERT_EQ(1u, g_warnings.size());
    EXPECT_EQ("cannot open virtual device stream " + path() + ": No such file or directory", g_warnings[0]);
}

}  // namespace
