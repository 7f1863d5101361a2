/*
 * Checks how window geometry strings are read and how toolkit options are taken out of a command
 * line. A geometry string is first parsed into a size and offsets, each offset with a flag for the
 * edge it counts from; a second step turns these into screen coordinates for a given window and
 * screen. The option parser shortens the argument list in place, fills an options structure and
 * collects messages about bad values. The geometry tests walk through tables in which refused
 * inputs carry no expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"

using qw::Geometry;
using qw::parseGeometry;
using qw::takeToolkitOptions;
using qw::ToolkitOptions;

namespace {

// A refused text needs only its first two members; the defaults fill the rest and are not
// compared.
struct GeometryCase {
    const char* text;
    bool ok;
    bool hasSize = false, hasPosition = false;
    int width = 0, height = 0, x = 0, y = 0;
    bool xFromRight = false, yFromBottom = false;
};

// The separator picks the edge and a further sign belongs to the number: "-5" is 5 from the right,
// while "+-5" is -5 from the left. Each side may be at most 16384. The two squares above 65535
// catch a limit on the area alone, since in 32 bits 65536 squared wraps to 0 and 65537 squared to
// 131073.
const GeometryCase kGeometryCases[] = {
    {"500x250+140+140", true, true, true, 500, 250, 140, 140, false, false},
    {"=640x480", true, true, false, 640, 480, 0, 0, false, false},
    {"+10+20", true, false, true, 0, 0, 10, 20, false, false},
    {"300x200-5-7", true, true, true, 300, 200, 5, 7, true, true},
    {"300x200+-5+0", true, true, true, 300, 200, -5, 0, false, false},
    {"300X200", true, true, false, 300, 200, 0, 0, false, false},
    {"", false},
    {"300", false},
    {"300x", false},
    {"0x100", false},
    {"100x100+5", false},
    {"100x100+5+6junk", false},
    {"axb", false},
    {"99999999999x5", false},
    {"16384x16384", true, true, false, 16384, 16384},
    {"16385x100", false},
    {"100x32767", false},
    {"65536x65536", false},
    {"65537x65537", false},
    {"+2147483647+2147483647", true, false, true, 0, 0, 2147483647, 2147483647},
    {"+2147483648+0", false},
};

TEST(Geometry, ParsesXStyleSpecifications) {
    for (const auto& c : kGeometryCases) {
        SCOPED_TRACE(c.text);
        Geometry g;
        ASSERT_EQ(parseGeometry(c.text, g), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(g.hasSize, c.hasSize);
        EXPECT_EQ(g.hasPosition, c.hasPosition);
        // Size and position are optional parts, so each is compared only where the text contains
        // it.
        if (c.hasSize) {
            EXPECT_EQ(g.width, c.width);
            EXPECT_EQ(g.height, c.height);
        }
        if (c.hasPosition) {
            EXPECT_EQ(g.x, c.x);
            EXPECT_EQ(g.y, c.y);
            EXPECT_EQ(g.xFromRight, c.xFromRight);
            EXPECT_EQ(g.yFromBottom, c.yFromBottom);
        }
    }
}

struct PositionCase {
    const char* text;
    bool ok;
    int x = 0, y = 0;
};

// A 100x50 window on a 1280x1024 screen.
const PositionCase kPositionCases[] = {
    {"+10+20", true, 10, 20},
    {"-10-20", true, 1170, 954},
    {"+-32768+32767", true, -32768, 32767},
    {"+32768+0", false},
    {"+0+-32769", false},
    {"+2147483647+0", false},  // wrapped to -1 once
    {"-2147483647-2147483647", false},  // the far-edge sums overflowed int
    {"--2147483647+0", false},
    {"-33000+0", true, -31820, 0},
};

// An offset from the far edge is subtracted from the free space: "-10-20" gives 1280 - 100 - 10 =
// 1170 and 1024 - 50 - 20 = 954. The result must fit a signed 16-bit coordinate, not the offset
// itself, so "-33000" passes as 1180 - 33000 = -31820 while "+32768" is refused.
TEST(Geometry, PositionsLieWithinXCoordinatesCountedWithoutOverflow) {
    for (const auto& c : kPositionCases) {
        SCOPED_TRACE(c.text);
        Geometry g;
        // Every row parses, including those whose position is refused; the range is judged in the
        // next step, where the screen size is known.
        ASSERT_TRUE(parseGeometry(c.text, g));
        // No row expects 7, so a success that failed to write a coordinate would show.
        int x = 7, y = 7;
        ASSERT_EQ(qw::geometryPosition(g, 100, 50, 1280, 1024, x, y), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// Runs the option parser over a command line; returns what is left of it.
std::vector<std::string> take(std::vector<std::string> args, ToolkitOptions& opts, std::vector<std::string>& warnings) {
    // The pointers refer to the strings in args, which must not be resized or destroyed while argv
    // is in use. The closing null is added as for main and is not counted in argc.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    // Lowers argc to the number of arguments kept. The check after it makes sure the null still
    // follows the last of them.
    takeToolkitOptions(argc, argv.data(), opts, warnings);
    EXPECT_EQ(argv[argc], nullptr);
    std::vector<std::string> rest;
    for (int i = 0; i < argc; ++i)
        rest.emplace_back(argv[i]);
    return rest;
}

TEST(ToolkitOptions, TakesItsOwnOptionsAndKeepsTheRestInOrder) {
    ToolkitOptions opts;
    std::vector<std::string> warnings;
    auto rest = take({"prog", "file.dat", "-display", ":7", "-geometry", "320x200+1+2", "-iconic", "-direct",
                      "-gldebug", "-sync", "-vdev", "/tmp/dev", "extra", "-unknown"},
                     opts, warnings);
    // Options the toolkit does not know stay in place, since they may belong to the program.
    EXPECT_EQ(rest, (std::vector<std::string>{"prog", "file.dat", "extra", "-unknown"}));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(opts.display, ":7");
    ASSERT_TRUE(opts.haveGeometry);
    EXPECT_EQ(opts.geometry.width, 320);
    EXPECT_EQ(opts.geometry.y, 2);
    EXPECT_TRUE(opts.iconic);
    EXPECT_TRUE(opts.direct);
    EXPECT_FALSE(opts.indirect);
    EXPECT_TRUE(opts.glDebug);
    EXPECT_TRUE(opts.synchronous);
    EXPECT_EQ(opts.vdev, "/tmp/dev");
}

TEST(ToolkitOptions, BadValuesAreReportedAndRemoved) {
    ToolkitOptions opts;
    std::vector<std::string> warnings;
    // Three faults in one line: an unreadable geometry, -direct after -indirect, and -display with
    // no value after it. The later of the two conflicting options wins, and a bad option is
    // removed together with its value.
    auto rest = take({"prog", "-geometry", "huge\x1b[2J", "keep", "-indirect", "-direct", "-display"}, opts, warnings);
    EXPECT_EQ(rest, (std::vector<std::string>{"prog", "keep"}));
    EXPECT_FALSE(opts.haveGeometry);
    EXPECT_TRUE(opts.direct);
    EXPECT_FALSE(opts.indirect);
    ASSERT_EQ(warnings.size(), 3u);
    // The escape byte appears as the four characters \x1b, so printing the warning cannot send a
    // control sequence to the terminal.
    EXPECT_EQ(warnings[0], "invalid -geometry value 'huge\\x1b[2J' (expected WxH+X+Y), ignored");
    EXPECT_NE(warnings[1].find("-direct"), std::string::npos);
    EXPECT_NE(warnings[2].find("-display"), std::string::npos);
}

TEST(ToolkitOptions, OnlyTheProgramNameLeavesItAlone) {
    ToolkitOptions opts;
    std::vector<std::string> warnings;
    EXPECT_EQ(take({"prog"}, opts, warnings), std::vector<std::string>{"prog"});
    EXPECT_TRUE(opts.display.empty());
}

}  // namespace
