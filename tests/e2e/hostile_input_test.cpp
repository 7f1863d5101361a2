// Programs given hostile or careless input: option values, device streams
// and display names that must be refused plainly, never crash or hang.
#include "harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qw::test;

namespace {

// Gives loopprobe input it cannot use, through device streams, -geometry values and limits it
// tries on a key press, and checks that it warns, keeps its earlier state and goes on working. The
// stream tests pass a path to startWithStream, which keeps the window in window_;
// expectKeysStillArrive needs that window to show that the event loop still answers. Usable lines
// placed after bad ones show that reading went on. The last test covers a careless way of drawing
// instead.
class HostileInput : public DesktopTest {
protected:
    ~HostileInput() override {
        // Only files made by streamFile are recorded here, so device paths given straight to
        // startWithStream are never unlinked.
        if (!file_.empty())
            unlink(file_.c_str());
    }
    // A device stream file holding `content`.
    std::string streamFile(const std::string& content) {
        // mkstemp writes the chosen name into this array, so it cannot be a string constant. Only
        // the last name is kept in file_: a second call in one test would leave the first file
        // behind.
        char pattern[] = "/tmp/hostile_vdev.XXXXXX";
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        file_ = pattern;
        EXPECT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
        return file_;
    }
    // Starts loopprobe on the stream and waits for its first picture.
    Program& startWithStream(const std::string& path) {
        Program& p = run("loopprobe", {"-vdev", path});
        window_ = x.waitForWindow("loopprobe 1");
        // ASSERT cannot be used in a function that returns a value, so the test goes on without a
        // window; expectKeysStillArrive checks window_ before using it.
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        EXPECT_TRUE(p.waitForStdout("display 1 ")) << p.stdoutText();
        return p;
    }
    void expectKeysStillArrive(Program& p) {
        ASSERT_TRUE(window_ && window_->activate(kDefaultTimeout));
        // Taken before the key is typed, so that only output from then on counts. 107 is the
        // character code of 'k'.
        size_t mark = p.stdoutSize();
        x.typeKey("k");
        EXPECT_TRUE(p.waitForStdoutAfter(mark, "key 1 107")) << p.stdoutSince(mark);
    }

    std::optional<XWindow> window_;

private:
    std::string file_;
};

// Lines of the program's standard error that hold `needle`.
long linesWith(const Program& p, const std::string& needle) {
    std::vector<std::string> lines = p.stderrLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(needle) != std::string::npos; });
}

TEST_F(HostileInput, DeviceStreamWarningsQuoteWhatTheyRepeatAndStopAfterTwenty) {
    // Terminal sequences that would clear the screen and set the title if a warning repeated them
    // raw.
    std::string content = "\x1b[2J\x1b]0;owned\x07 1 2\n";
    // The NUL is added as a char of its own, because a C string would end at it. The length 24 is
    // that of the text before it.
    content += std::string("spaceball motion 1 2 3 #", 24) + '\0' + " hidden\n";
    content += "spaceball motion " + std::string(1000, '9') + " 2 3\n";
    // With the three lines above this makes 43 unusable lines, well past the twenty that are
    // warned about.
    for (int i = 0; i < 40; ++i)
        content += "junk " + std::to_string(i) + "\n";
    content += "spaceball motion 4 5 6\n";  // still delivered
    Program& p = startWithStream(streamFile(content));
    ASSERT_TRUE(p.waitForStderr("suppressed")) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("spaceball motion 1 4 5 6")) << p.stdoutText();
    std::string err = p.stderrText();
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_EQ(err.find('\0'), std::string::npos) << err;
    EXPECT_NE(err.find("unknown device '\\x1b[2J\\x1b]0;owned\\x07'"), std::string::npos) << err;
    EXPECT_NE(err.find("NUL byte in the line, skipped: \"spaceball motion 1 2 3 #\\x00 hidden\""),
              std::string::npos)
        << err;
    // The word has 1000 nines, so a warning may quote its beginning but not 200 of them in a row.
    EXPECT_EQ(err.find(std::string(200, '9')), std::string::npos) << "a long word repeated whole";
    EXPECT_EQ(linesWith(p, ", skipped: "), 20) << err;
    EXPECT_EQ(linesWith(p, "further warnings about it are suppressed"), 1) << err;
    // Twenty warnings and the suppression line. A line end let through from the input, or any
    // other message, would raise the count.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 21) << err;
}

TEST_F(HostileInput, AnOverlongDeviceStreamLineIsOneLineSkippedToItsEnd) {
    // However long, each is one unusable line: the numbers after it stay
    // right, and 50 MB of one line do not end the stream.
    std::string content = std::string(200 * 1024, 'x') + "\njunk\n";
    content += std::string(50 << 20, '7') + "\nspaceball motion 4 5 6\njunk again\n";
    Program& p = startWithStream(streamFile(content));
    ASSERT_TRUE(p.waitForStdout("spaceball motion 1 4 5 6")) << p.stderrText().substr(0, 2000);
    // The last line's warning is awaited before counting, so the earlier ones are in as well.
    ASSERT_TRUE(p.waitForStderr("line 5: unknown device 'junk'")) << p.stderrText().substr(0, 2000);
    std::vector<std::string> err = p.stderrLines();
    // Must be an ASSERT: the loop below indexes expected, which has four entries, by the number of
    // lines received.
    ASSERT_EQ(err.size(), 4u) << p.stderrText().substr(0, 2000);
    const char* expected[] = {"line 1: line too long, skipped: \"xxxx", "line 2: unknown device 'junk'",
                              "line 3: line too long, skipped: \"7777", "line 5: unknown device 'junk'"};
    for (size_t i = 0; i < err.size(); ++i)
        EXPECT_NE(err[i].find(expected[i]), std::string::npos) << err[i].substr(0, 300);
}

TEST_F(HostileInput, ADeviceStreamOfGarbageIsGivenUpAndTheProgramGoesOn) {
    // Zeros never end a line; random bytes end many, none of them usable.
    struct Case {
        const char* path;
        const char* givenUp;
    } cases[] = {{"/dev/zero", "line 1 runs on for more than 256 MiB without a line end, no longer read"},
                 {"/dev/urandom", "unusable lines in a row, no longer read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Program& p = startWithStream(c.path);
        EXPECT_TRUE(p.waitForStderr(c.givenUp)) << p.stderrText().substr(0, 2000);
        // The stream has no end of its own, so this shows that reading it has not taken over the
        // event loop.
        expectKeysStillArrive(p);
        // At most the twenty warnings, the suppression line and the last word.
        std::string err = p.stderrText();
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 22) << err.substr(0, 2000);
        // The next case waits for a window of the same title and must not find this one.
        p.stop();
    }
}

TEST_F(HostileInput, GeometryPastWhatXAndTheRendererTakeIsRefusedWithAWarning) {
    // Each once hung, crashed in the GL library, wrapped or overflowed.
    const char* values[] = {"65536x65536", "32767x100", "65537x65537+0+0", "+2147483647+0",
                            "-2147483647-2147483647", "16385x16385"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        Program& p = run("loopprobe", {"-geometry", value, "return"});
        auto w = x.waitForWindow("loopprobe 1");
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(p.waitForStderr(std::string("invalid -geometry value '") + value + "'")) << p.stderrText();
        // The settings made before glutInit stand.
        EXPECT_TRUE(p.waitForStdout("display 1 200 150 at 40 30")) << p.stdoutText();
        EXPECT_EQ(w->geometry(), (Rect{40, 30, 200, 150}));
        // Closing the window and waiting for the exit also keeps the next value's waitForWindow
        // from finding this window.
        w->closeFromWindowManager();
        EXPECT_EQ(p.waitForExit(), exitedWith(0));
    }
}

TEST_F(HostileInput, SizesAndPositionsPastTheLimitsAreWarnedAboutAndIgnored) {
    Program& p = run("loopprobe", {"return"});
    window_ = x.waitForWindow("loopprobe 1");
    ASSERT_TRUE(window_) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("display 1 "));
    ASSERT_TRUE(window_->activate(kDefaultTimeout));
    x.typeKey("L", {"Shift_L"});
    ASSERT_TRUE(p.waitForStdout("limits tried")) << p.stdoutText();
    // One bad number refuses the whole pair: the 100 beside 65536 must not be applied either,
    // which the geometry check at the end would show as a changed height.
    for (const char* warning : {"glutReshapeWindow: invalid size 65536x100", "glutPositionWindow: invalid position 40000,0",
                                "glutInitWindowSize: invalid size 32767x32767",
                                "glutInitWindowPosition: invalid position 0,-2147483647"})
        EXPECT_NE(p.stderrText().find(warning), std::string::npos) << warning << "\n" << p.stderrText();
    expectKeysStillArrive(p);
    // Read after a key has been answered, which gives a wrongly accepted size or position time to
    // show.
    EXPECT_EQ(window_->geometry(), (Rect{40, 30, 200, 150}));
}

TEST_F(HostileInput, ASingleBufferedPictureShowsWithoutTheProgramFlushing) {
    // A careless program: single-buffered, and its display never flushes.
    Program& p = run("loopprobe", {"exit", "1", "single"});
    auto w = x.waitForWindow("loopprobe 1");
    ASSERT_TRUE(w) << p.stderrText();
    // Polled from the window itself, since the program's output cannot tell whether the drawing
    // reached the screen. A picture left unflushed would never show this colour, and the wait
    // would time out.
    EXPECT_TRUE(waitUntil([&] { return w->grab().dominant(Rect{0, 0, 200, 150}) == Rgb{0, 128, 255}; }));
}

}  // namespace
