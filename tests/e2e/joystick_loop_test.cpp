// Joystick polling in the loop, through the joyprobe test program and a
// -vdev stream: readings at each window's interval whether or not anything
// changed, none without a joystick, one per glutForceJoystickFunc at
// interval 0, and a short press seen once; on every backend.
#include "harness.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qw::test;

namespace {

// One line of joyprobe's output in the form "reading 1 8 250 0 -40 at 1200": window, button mask,
// three axes, and a time in milliseconds.
struct Reading {
    int window = 0;
    unsigned buttons = 0;
    int x = 0, y = 0, z = 0;
    int at = 0;
};

// Parses the readings out of the program's output, in the order printed. Lines of another form,
// such as "tick" or "mark", fail to fill all six fields and are skipped.
std::vector<Reading> readings(const std::string& text) {
    std::vector<Reading> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without its newline may still be arriving, and its final number could be cut
        // short, so it is left for a later call.
        if (end == std::string::npos)
            break;
        Reading r;
        if (std::sscanf(text.c_str() + start, "reading %d %u %d %d %d at %d", &r.window, &r.buttons, &r.x, &r.y,
                        &r.z, &r.at) == 6)
            out.push_back(r);
        start = end + 1;
    }
    return out;
}

// Keeps the printed order, so front() and back() of the result are the window's first and latest
// reading.
std::vector<Reading> of(const std::vector<Reading>& all, int window) {
    std::vector<Reading> out;
    for (const Reading& r : all)
        if (r.window == window)
            out.push_back(r);
    return out;
}

class JoystickLoop : public BackendTest {
protected:
    // A stream holding `lines` from the start; a new one for each program.
    std::string stream(const std::string& lines) {
        // Replacing dev_ destroys the previous stream; the tests that loop stop the earlier
        // program before they get here again.
        dev_ = std::make_unique<VdevFifo>();
        EXPECT_TRUE(dev_->preload(lines));
        return dev_->path();
    }
    Program& start(std::vector<std::string> args) {
        Program& p = run("joyprobe", {.args = std::move(args)});
        window_ = desk.waitForWindow("joyprobe 1", unplaced(160, 120));
        // A function that returns a value cannot use ASSERT_TRUE, so a missing window is recorded
        // here and the caller goes on.
        EXPECT_TRUE(window_.has_value()) << p.stderrText();
        return p;
    }
    // Types keys into window 1 and waits for the mark that follows them.
    void typeThenMark(Program& p, const std::string& keys) {
        ASSERT_TRUE(window_->activate());
        // Taken before typing, so that a mark printed for earlier keys cannot end the wait.
        size_t mark = p.stdoutSize();
        desk.typeText(keys + "m");
        ASSERT_TRUE(p.waitForStdoutAfter(mark, "mark\n")) << p.stdoutSince(mark);
    }

    std::unique_ptr<VdevFifo> dev_;
    std::optional<ScreenWindow> window_;
};

TEST_P(JoystickLoop, EachWindowGetsReadingsAtItsIntervalWithoutInput) {
    Program& p = start({"-vdev", stream("joystick 3 4\njoystick axis 0 250\njoystick axis 2 -40\n"), "50", "80"});
    EXPECT_TRUE(p.waitForStdout("has 1 axes 3 buttons 4 owns 1 poll 50 device 1 3 4\n")) << p.stdoutText();
    // Eight readings at 50 ms span about 350 ms, five at 80 ms about 320 ms. The wait also ensures
    // that neither window's list is empty when front() and back() are used below.
    ASSERT_TRUE(p.waitForStdout([](const std::string& out) {
        auto all = readings(out);
        return of(all, 1).size() >= 8 && of(all, 2).size() >= 5;
    })) << p.stdoutText();
    auto all = readings(p.stdoutText());
    for (int window : {1, 2}) {
        SCOPED_TRACE(window);
        const int interval = window == 1 ? 50 : 80;
        auto mine = of(all, window);
        for (const Reading& r : mine) {
            EXPECT_EQ(0u, r.buttons);
            EXPECT_EQ(250, r.x);
            EXPECT_EQ(0, r.y);
            EXPECT_EQ(-40, r.z);
        }
        // No more often than the interval, however late single readings come.
        int span = mine.back().at - mine.front().at;
        // Readings spaced exactly by the interval number span / interval + 1; one more is allowed
        // for uneven timing. Over 350 ms at 50 ms that gives at most 9.
        EXPECT_LE(int(mine.size()), span / interval + 2) << "over " << span << " ms";
    }
}

TEST_P(JoystickLoop, NoJoystickNoReadings) {
    struct Case {
        const char* what;
        const char* stream;  // null: no -vdev at all
    } cases[] = {
        {"no stream", nullptr},
        {"a stream that declares none", "spaceball motion 1 2 3\njoystick button 2 down\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        if (c.stream)
            args = {"-vdev", stream(c.stream)};
        args.push_back("25");
        Program& p = start(args);
        EXPECT_TRUE(p.waitForStdout("has 0 axes 0 buttons 0 owns 0 poll 25 device 0 0 0\n")) << p.stdoutText();
        EXPECT_TRUE(p.waitForStdout("tick\n"));  // 300 ms: twelve intervals
        // Each f asks for a forced reading, which must produce nothing either while no joystick is
        // declared.
        typeThenMark(p, "ff");
        EXPECT_EQ(0u, readings(p.stdoutText()).size()) << p.stdoutText();
        if (c.stream) {
            EXPECT_TRUE(p.waitForStderr("line 2: no joystick declared yet, skipped: \"joystick button 2 down\""))
                << p.stderrText();
        }
        p.stop();
        // The next round waits for a window of the same title, so the old one has to be gone
        // first.
        EXPECT_TRUE(window_->waitGone());
    }
}

TEST_P(JoystickLoop, IntervalZeroOrBelowGivesOneReadingPerForce) {
    for (const char* interval : {"0", "-5"}) {
        SCOPED_TRACE(interval);
        Program& p = start({"-vdev", stream("joystick 2 2\njoystick axis 1 -1000\n"), interval});
        EXPECT_TRUE(p.waitForStdout("tick\n"));
        // By the first tick a polling program would have printed readings; the forced ones come
        // only afterwards.
        EXPECT_EQ(0u, readings(p.stdoutText()).size()) << "polled without an interval";
        typeThenMark(p, "fff");
        auto all = readings(p.stdoutText());
        ASSERT_EQ(3u, all.size()) << p.stdoutText();
        for (const Reading& r : all) {
            EXPECT_EQ(1, r.window);
            EXPECT_EQ(-1000, r.y);
        }
        p.stop();
        EXPECT_TRUE(window_->waitGone());
    }
}

TEST_P(JoystickLoop, AJoystickDeclaredLaterStartsTheReadingsAndAShortPressShowsOnce) {
    // Starts without any lines, unlike stream(), so that the declaration arrives while the program
    // is already running.
    VdevFifo dev;
    Program& p = start({"-vdev", dev.path(), "25"});
    EXPECT_TRUE(p.waitForStdout("has 0 "));
    ASSERT_TRUE(dev.send("joystick 2 8\n"));
    // Polling has begun once this appears, so the press below falls between readings.
    ASSERT_TRUE(p.waitForStdout("reading 1 0 0 0 0 at")) << p.stdoutText();

    // Down and up in one write, well inside one interval.
    size_t mark = p.stdoutSize();
    ASSERT_TRUE(dev.send("joystick button 3 down\njoystick button 3 up\n"));
    ASSERT_TRUE(p.waitForStdout([&](const std::string&) {
        auto after = readings(p.stdoutSince(mark));
        // Button 3 is bit 3 of the mask, 1 << 3 = 8. With the press at index i, size i + 4 means
        // three later readings exist, enough to reveal a press reported twice.
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].buttons == 8)
                return after.size() >= i + 4;  // and three readings after it
        return false;
    })) << p.stdoutSince(mark);
    int pressed = 0;
    for (const Reading& r : readings(p.stdoutSince(mark))) {
        EXPECT_TRUE(r.buttons == 0 || r.buttons == 8) << r.buttons;
        pressed += r.buttons == 8;
    }
    EXPECT_EQ(1, pressed);

    // A held button shows in every reading until it is released.
    mark = p.stdoutSize();
    ASSERT_TRUE(dev.send("joystick button 0 down\n"));
    // Two pressed readings in a row are required, since a short press would also give one.
    ASSERT_TRUE(p.waitForStdout([&](const std::string&) {
        auto after = readings(p.stdoutSince(mark));
        return after.size() >= 3 && after.back().buttons == 1 && after[after.size() - 2].buttons == 1;
    })) << p.stdoutSince(mark);
}

INSTANTIATE_TEST_SUITE_P(, JoystickLoop, allBackends(), backendCaseName);

}  // namespace
