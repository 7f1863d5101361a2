// The joystick's pure parts: which devices are joysticks, how their axes are
// scaled, how their event records are decoded (through a pipe, with the
// kernel's answers to the EVIOCG* queries stood in), hot-plug in a directory
// of our own, and the rules for -vdev joystick lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>

#include "devices/devices.h"
#include "devices/joystick_devices.h"
#include "devices/evdev_classify.h"
#include "devices/evdev_joystick.h"
#include "devices/joystick_hotplug.h"
#include "devices/joystick_state.h"
#include "devices/vdev_parser.h"

namespace {

using qw::evdev::Capabilities;

// The lists do not own their codes: copying a CapsSpec copies only references to the arrays behind
// the braces. GAMEPAD and TOUCHPAD last as long as the program, so JoystickHotplug may keep copies
// in kinds_. A spec written out in the call to create() would be gone by the time open() reads it.
struct CapsSpec {
    std::initializer_list<int> events, keys, axes, properties;
};

Capabilities caps(const CapsSpec& spec) {
    Capabilities c;
    for (int e : spec.events)
        c.events.set(size_t(e));
    for (int k : spec.keys)
        c.keys.set(size_t(k));
    for (int a : spec.axes)
        c.axes.set(size_t(a));
    for (int p : spec.properties)
        c.properties.set(size_t(p));
    return c;
}

// GLUT_HAS_JOYSTICK, GLUT_JOYSTICK_AXES and GLUT_JOYSTICK_BUTTONS.
std::vector<int> joystickAnswers() {
    std::vector<int> out;
    for (int q : {GLUT_HAS_JOYSTICK, GLUT_JOYSTICK_AXES, GLUT_JOYSTICK_BUTTONS}) {
        // -1 is not an answer any test expects, so a query that leaves its result unwritten shows
        // up in the comparison.
        int answer = -1;
        EXPECT_TRUE(qw::deviceQuery(q, answer));
        out.push_back(answer);
    }
    return out;
}

// A malformed line is recorded as a failure with the parser's own error, but the line is still
// returned, so the calling test runs on.
qw::vdev::Line line(const char* text) {
    qw::vdev::Line l = qw::vdev::parseLine(text);
    EXPECT_NE(qw::vdev::Kind::Malformed, l.kind) << text << ": " << l.error;
    return l;
}

// Keys and axes stand in ascending code order, the order in which they are numbered, so a place in
// the list is the index the tests use: BTN_EAST is button 1, BTN_SELECT button 6 and ABS_RZ axis
// 5. Reordering or adding codes changes those expectations.
const CapsSpec GAMEPAD = {{EV_SYN, EV_KEY, EV_ABS},
                          {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT, BTN_START},
                          {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
                          {}};
const CapsSpec TOUCHPAD = {{EV_SYN, EV_KEY, EV_ABS},
                           {BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH, BTN_TOOL_DOUBLETAP},
                           {ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y},
                           {INPUT_PROP_POINTER}};

// The accepted rows have both X and Y and at least one joystick key. The refused ones lack one of
// these, or have them along with a sign of another device: BTN_SOUTH counts for nothing beside
// BTN_STYLUS or the accelerometer property.
TEST(JoystickClassification, TellsJoysticksFromOtherAbsoluteAndKeyDevices) {
    struct Case {
        const char* device;
        CapsSpec spec;
        bool joystick;
    } cases[] = {
        {"gamepad", GAMEPAD, true},
        {"stick", {{EV_KEY, EV_ABS}, {BTN_TRIGGER, BTN_THUMB, BTN_TOP}, {ABS_X, ABS_Y, ABS_THROTTLE}, {}}, true},
        {"pad with trigger-happy keys only", {{EV_KEY, EV_ABS}, {BTN_TRIGGER_HAPPY3}, {ABS_X, ABS_Y}, {}}, true},
        {"touchpad", TOUCHPAD, false},
        {"touchscreen", {{EV_KEY, EV_ABS}, {BTN_TOUCH}, {ABS_X, ABS_Y}, {INPUT_PROP_DIRECT}}, false},
        {"tablet", {{EV_KEY, EV_ABS}, {BTN_TOOL_PEN, BTN_STYLUS}, {ABS_X, ABS_Y, ABS_PRESSURE}, {}}, false},
        {"tablet pad with gamepad-like keys",
         {{EV_KEY, EV_ABS}, {BTN_SOUTH, BTN_STYLUS}, {ABS_X, ABS_Y}, {}},
         false},
        {"accelerometer", {{EV_ABS}, {}, {ABS_X, ABS_Y, ABS_Z}, {INPUT_PROP_ACCELEROMETER}}, false},
        {"controller's motion sensor",
         {{EV_KEY, EV_ABS}, {BTN_SOUTH}, {ABS_X, ABS_Y, ABS_Z}, {INPUT_PROP_ACCELEROMETER}},
         false},
        {"mouse", {{EV_KEY, EV_REL}, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, {}, {}}, false},
        {"keyboard", {{EV_KEY}, {KEY_A, KEY_B, KEY_ENTER}, {}, {}}, false},
        {"buttons with one axis", {{EV_KEY, EV_ABS}, {BTN_SOUTH}, {ABS_X}, {}}, false},
        {"axes without buttons", {{EV_ABS}, {}, {ABS_X, ABS_Y}, {}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.joystick, qw::evdev::isJoystick(caps(c.spec))) << c.device;
}

TEST(JoystickClassification, ListsAxesAndButtonsInCodeOrder) {
    EXPECT_EQ((std::vector<int>{ABS_X, ABS_Y}), qw::evdev::joystickAxes(caps(TOUCHPAD)))
        << "multi-touch axes are not joystick axes";
    EXPECT_EQ((std::vector<int>{ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y}),
              qw::evdev::joystickAxes(caps(GAMEPAD)));

    // KEY_A and BTN_LEFT are not joystick buttons and must not take an index. That leaves
    // BTN_TRIGGER, BTN_THUMBR and 40 trigger-happy keys, 42 in all, of which the mask holds 32.
    // Indexes 2 to 31 therefore go to BTN_TRIGGER_HAPPY1 to BTN_TRIGGER_HAPPY30, and the last ten
    // are cut.
    Capabilities many = caps({{EV_KEY, EV_ABS}, {KEY_A, BTN_LEFT, BTN_THUMBR, BTN_TRIGGER}, {ABS_X, ABS_Y}, {}});
    for (int code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY40; ++code)
        many.keys.set(size_t(code));
    std::vector<int> buttons = qw::evdev::joystickButtons(many);
    ASSERT_EQ(32u, buttons.size()) << "one button per bit of the mask";
    EXPECT_EQ(BTN_TRIGGER, buttons[0]);
    EXPECT_EQ(BTN_THUMBR, buttons[1]);
    EXPECT_EQ(BTN_TRIGGER_HAPPY1, buttons[2]);
    EXPECT_EQ(BTN_TRIGGER_HAPPY30, buttons[31]);
}

TEST(JoystickScaling, MapsTheRangeOntoPlusMinusAThousand) {
    struct Case {
        int value, minimum, maximum, flat, expected;
    } cases[] = {
        {0, 0, 255, 0, -1000},       {255, 0, 255, 0, 1000},   {127, 0, 255, 0, -4},
        {128, 0, 255, 0, 4},         {300, 0, 255, 0, 1000},   {-5, 0, 255, 0, -1000},  // clamped
        {-32768, -32768, 32767, 128, -1000}, {32767, -32768, 32767, 128, 1000},
        {100, -32768, 32767, 128, 0},  // inside the flat zone
        {-128, -32768, 32767, 128, 0},
        {16384, -32768, 32767, 128, 498},  // linear from the flat zone's edge
        {5, 5, 5, 0, 0},                   // no range
        {7, 10, 0, 0, 0},                  // max below min
        {10, 0, 10, 20, 0},                // the flat zone covers everything
    };
    for (const Case& c : cases) {
        input_absinfo info{};
        info.minimum = c.minimum;
        info.maximum = c.maximum;
        info.flat = c.flat;
        EXPECT_EQ(c.expected, qw::evdev::scaleAxis(c.value, info))
            << c.value << " in " << c.minimum << ".." << c.maximum << " flat " << c.flat;
    }
}

// The kernel's answers for descriptors the tests hand out.
class StandInQueries : public qw::evdev::Queries {
public:
    // What one device would report if asked now. Changing a Node after a joystick was opened
    // changes nothing until the decoder asks again, which the dropped-events test relies on.
    struct Node {
        Capabilities caps;
        std::map<int, input_absinfo> axes;
        std::set<int> keysDown;
    };
    std::map<int, Node> nodes;  // by descriptor

    // A descriptor without a Node fails each query, like a file that is no event device.
    bool capabilities(int fd, Capabilities& out) override {
        auto it = nodes.find(fd);
        if (it == nodes.end())
            return false;
        out = it->second.caps;
        return true;
    }
    // Fails for an axis without an entry too. The nodes made by JoystickHotplug have no entries at
    // all and are still expected to open, so a missing range must not make a joystick refused.
    bool axisInfo(int fd, int code, input_absinfo& info) override {
        auto it = nodes.find(fd);
        if (it == nodes.end() || !it->second.axes.count(code))
            return false;
        info = it->second.axes[code];
        return true;
    }
    bool keyState(int fd, std::bitset<KEY_CNT>& keys) override {
        auto it = nodes.find(fd);
        if (it == nodes.end())
            return false;
        // The caller's set may hold older bits, so it is cleared before the held keys are put in.
        keys.reset();
        for (int k : it->second.keysDown)
            keys.set(size_t(k));
        return true;
    }
};

input_absinfo range(int value, int minimum, int maximum, int flat = 0) {
    input_absinfo info{};
    info.value = value;
    info.minimum = minimum;
    info.maximum = maximum;
    info.flat = flat;
    return info;
}

// At rest the pad does not read 0 throughout: 128 in 0..255 scales to 4. Only ABS_X, centred in a
// symmetric range, gives 0, and only it has a flat zone, 10 wide on each side.
StandInQueries::Node gamepadNode() {
    StandInQueries::Node node;
    node.caps = caps(GAMEPAD);
    for (int code : qw::evdev::joystickAxes(node.caps))
        node.axes[code] = range(128, 0, 255);
    node.axes[ABS_X] = range(0, -100, 100, 10);
    return node;
}

// The bytes of one input_event as a read from an event node delivers them, in this machine's own
// layout. The braces zero the time stamp.
std::string record(int type, int code, int value) {
    input_event e{};
    e.type = __u16(type);
    e.code = __u16(code);
    e.value = value;
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}
// Ends a frame: the records fed before it take effect only when it is read.
std::string report() { return record(EV_SYN, SYN_REPORT, 0); }

// Feeds records through a pipe to a joystick opened on its read end, while queries_ answers for
// the device's state under the same descriptor.
class EvdevDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        // Non-blocking, so that a read with nothing queued returns at once and does not hang the
        // test.
        ASSERT_EQ(0, pipe2(fds, O_NONBLOCK | O_CLOEXEC));
        readFd_ = fds[0];
        writeFd_ = fds[1];
        queries_.nodes[readFd_] = gamepadNode();
        // Set before open(), which takes its starting state from the queries.
        queries_.nodes[readFd_].keysDown = {BTN_EAST};  // held when opened
        joystick_ = qw::evdev::Joystick::open(readFd_, queries_);
        ASSERT_NE(nullptr, joystick_);
    }
    void TearDown() override {
        joystick_.reset();  // closes the read end
        // A test that closes the write end itself sets writeFd_ to -1, since the number could by
        // then belong to another file.
        if (writeFd_ >= 0)
            close(writeFd_);
    }
    // Writes the bytes and has the joystick read them at once. The pieces of a record split over
    // two calls therefore arrive in two separate reads.
    void feed(const std::string& bytes) {
        ASSERT_EQ(ssize_t(bytes.size()), write(writeFd_, bytes.data(), bytes.size()));
        ASSERT_TRUE(joystick_->read());
    }
    StandInQueries::Node& node() { return queries_.nodes[readFd_]; }
    const qw::JoystickState& state() { return joystick_->state(); }

    int readFd_ = -1, writeFd_ = -1;
    StandInQueries queries_;
    std::unique_ptr<qw::evdev::Joystick> joystick_;
};

TEST_F(EvdevDecoding, StartsFromTheDevicesStateAndAppliesWholeFrames) {
    EXPECT_EQ(8u, state().axes.size());
    EXPECT_EQ(8, state().buttonCount);
    EXPECT_EQ(0, state().axis(0));  // centre of -100..100
    EXPECT_EQ(4, state().axis(1));  // 128 of 0..255
    EXPECT_EQ(2u, state().buttons) << "BTN_EAST is button 1";
    EXPECT_EQ(0u, state().pressed) << "a button held at start is no fresh press";

    // A frame counts once its report has come; a record may arrive in pieces.
    std::string frame = record(EV_ABS, ABS_X, 100) + record(EV_ABS, ABS_RZ, 0) + record(EV_KEY, BTN_SOUTH, 1) +
                        record(EV_ABS, ABS_MT_SLOT, 3) + record(EV_KEY, KEY_A, 1);
    // On 64-bit Linux a record takes 24 bytes, so the cut at 30 falls 6 bytes into the second one,
    // ABS_RZ. Those bytes have to be kept until the rest arrives, or every later record would be
    // read out of step.
    feed(frame.substr(0, 30));
    feed(frame.substr(30));
    EXPECT_EQ(0, state().axis(0));
    EXPECT_EQ(2u, state().buttons);
    feed(report());
    EXPECT_EQ(1000, state().axis(0));
    EXPECT_EQ(-1000, state().axis(5));
    // BTN_EAST, held since the start, is bit 1 and BTN_SOUTH adds bit 0. ABS_MT_SLOT and KEY_A
    // were in the frame as well but belong to no axis or button, so they leave no trace.
    EXPECT_EQ(3u, state().buttons);
    EXPECT_EQ(1u, state().pressed);

    // A press and release inside one frame leaves the press noted.
    joystick_->state().pressed = 0;
    // SELECT ends the frame up, so only the pressed mask can still tell of it. Value 2 is
    // auto-repeat: it neither releases BTN_EAST nor counts as a new press, so bit 6 stands alone.
    feed(record(EV_KEY, BTN_SELECT, 1) + record(EV_KEY, BTN_SELECT, 0) + record(EV_KEY, BTN_EAST, 2) + report());
    EXPECT_EQ(3u, state().buttons) << "auto-repeat keeps a button down";
    EXPECT_EQ(1u << 6, state().pressed);
}

TEST_F(EvdevDecoding, DroppedEventsAreReplacedByTheDevicesStateAtTheNextReport) {
    feed(record(EV_ABS, ABS_X, -100) + report());
    ASSERT_EQ(-1000, state().axis(0));

    // What the device holds after the overflow: X back in the middle, Y at
    // its top, BTN_SOUTH down and BTN_EAST up.
    node().axes[ABS_X].value = 5;
    node().axes[ABS_Y].value = 255;
    node().keysDown = {BTN_SOUTH};
    // The X record comes before the overflow but its frame was never reported, so its 100 must not
    // show up later either.
    feed(record(EV_ABS, ABS_X, 100) + record(EV_SYN, SYN_DROPPED, 0) + record(EV_ABS, ABS_Z, 255) +
         record(EV_KEY, BTN_WEST, 1));
    EXPECT_EQ(-1000, state().axis(0)) << "nothing applied before the report";
    feed(record(EV_ABS, ABS_RX, 255) + report());
    EXPECT_EQ(0, state().axis(0)) << "5 lies in the flat zone";
    EXPECT_EQ(1000, state().axis(1));
    EXPECT_EQ(4, state().axis(2)) << "the dropped Z event is not applied";
    EXPECT_EQ(4, state().axis(3)) << "events up to the report are dropped";
    // BTN_SOUTH comes from the key query. The press of BTN_WEST, which would be bit 3, was
    // dropped, and BTN_EAST is cleared because the device no longer holds it.
    EXPECT_EQ(1u, state().buttons);

    // Decoding goes on normally afterwards.
    feed(record(EV_ABS, ABS_Z, 255) + report());
    EXPECT_EQ(1000, state().axis(2));
}

TEST_F(EvdevDecoding, EndOfTheStreamMeansTheDeviceHasGone) {
    // An empty pipe with its writer still open gives "try again", while one whose writer has
    // closed gives end of file. Only the second may make read() return false.
    EXPECT_TRUE(joystick_->read()) << "nothing queued is not an end";
    close(writeFd_);
    writeFd_ = -1;
    EXPECT_FALSE(joystick_->read());
}

// Joystick::open owns the descriptor only when it returns a joystick. After a refusal the caller
// still has to close it, as this test does for both ends.
TEST(EvdevOpening, OtherDevicesAreNotTakenOver) {
    int fds[2];
    ASSERT_EQ(0, pipe2(fds, O_NONBLOCK | O_CLOEXEC));
    StandInQueries queries;
    queries.nodes[fds[0]].caps = caps(TOUCHPAD);
    EXPECT_EQ(nullptr, qw::evdev::Joystick::open(fds[0], queries));
    EXPECT_GE(fcntl(fds[0], F_GETFD), 0) << "the descriptor stays open, the caller's";
    EXPECT_EQ(nullptr, qw::evdev::Joystick::open(fds[1], queries)) << "a node that does not answer";
    close(fds[0]);
    close(fds[1]);
}

// A directory of stand-in event nodes: each open hands out a pipe whose
// capabilities the test chose by node name.
class JoystickHotplug : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qw_joystick_hotplug.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override {
        // The directory goes first, while the queries and the opener it was given still work. The
        // files must all be removed before rmdir, which takes only an empty folder; hence
        // created_.
        directory_.reset();
        for (auto& [name, fd] : writers_)
            close(fd);
        for (const auto& name : created_)
            unlink((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }

    int open(const std::string& path) {
        std::string name = path.substr(path.rfind('/') + 1);
        // Noted before the refusal, so opened_ lists attempts and not only successes.
        opened_.push_back(name);
        if (refuse_.count(name))
            return -1;
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            return -1;
        StandInQueries::Node node;
        node.caps = caps(kinds_.count(name) ? kinds_[name] : GAMEPAD);
        queries_.nodes[fds[0]] = node;
        // The write end is kept open for as long as the device is to seem plugged in; closing it
        // is how a test unplugs the device.
        writers_[name] = fds[1];
        return fds[0];
    }
    void create(const std::string& name, const CapsSpec& kind = GAMEPAD) {
        kinds_[name] = kind;
        // The leading :: is needed because the fixture's own open() hides the system call. The
        // file is only a name to be found and watched; events come from the pipe that open()
        // makes.
        int fd = ::open((dir_ + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
        created_.insert(name);
    }
    void startWatching() {
        directory_ = std::make_unique<qw::evdev::JoystickDirectory>(
            dir_, [this](const std::string& path) { return open(path); }, queries_);
        ASSERT_TRUE(directory_->start());
    }
    // Waits for the directory's change notices and follows them.
    void follow() {
        // The tests make their change before calling this, so the notice is normally waiting
        // already. The 5 seconds only limit how long a failing test takes.
        pollfd p{directory_->watchFd(), POLLIN, 0};
        ASSERT_EQ(1, poll(&p, 1, 5000)) << "no change notice";
        directory_->handleChanges();
    }
    std::string reported() {
        qw::evdev::Joystick* j = directory_->reported();
        if (!j)
            return "none";
        for (auto& [number, joystick] : directory_->joysticks())
            if (joystick.get() == j)
                return "event" + std::to_string(number);
        // Reached when the reported joystick is not among the directory's own, so a stale pointer
        // fails the comparison without being followed.
        return "unknown";
    }

    std::string dir_;
    StandInQueries queries_;
    std::map<std::string, CapsSpec> kinds_;
    std::set<std::string> refuse_, created_;
    std::map<std::string, int> writers_;
    std::vector<std::string> opened_;
    std::unique_ptr<qw::evdev::JoystickDirectory> directory_;
};

TEST_F(JoystickHotplug, TheFirstJoystickIsReportedUntilItGoes) {
    create("event3");
    create("event1", TOUCHPAD);
    create("mouse0");
    create("event12");
    startWatching();
    EXPECT_EQ(2u, directory_->joysticks().size());
    // Nodes are ranked by number, not by text, where event12 would come before event3.
    EXPECT_EQ("event3", reported()) << "the touchpad is not a joystick";
    EXPECT_EQ(0, std::count(opened_.begin(), opened_.end(), "mouse0")) << "only event nodes are tried";

    create("event2");
    follow();
    EXPECT_EQ(3u, directory_->joysticks().size());
    // event2 ranks below event3, yet rank decides only when the reported joystick has gone.
    EXPECT_EQ("event3", reported()) << "a newcomer does not take over";

    ASSERT_EQ(0, unlink((dir_ + "/event3").c_str()));
    created_.erase("event3");
    follow();
    EXPECT_EQ("event2", reported()) << "the lowest left takes over";

    // Unplugged before its node is removed: the read ends it.
    close(writers_["event2"]);
    // Keeps TearDown from closing the same descriptor a second time.
    writers_.erase("event2");
    int fd = directory_->reported()->fd();
    directory_->read(fd);
    EXPECT_EQ("event12", reported());
}

TEST_F(JoystickHotplug, ANodeWithoutAccessIsTriedAgainWhenItsPermissionsChange) {
    startWatching();
    EXPECT_EQ("none", reported());
    // The refusal comes from refuse_, not from the file's mode. The chmod further down only
    // produces the change notice that makes the directory try the node again.
    refuse_.insert("event4");
    create("event4");
    follow();
    EXPECT_EQ("none", reported());
    refuse_.clear();
    ASSERT_EQ(0, chmod((dir_ + "/event4").c_str(), 0644));  // udev granting access
    follow();
    EXPECT_EQ("event4", reported());
}

TEST_F(JoystickHotplug, ADeclaredVirtualJoystickReplacesTheRealOne) {
    create("event0");
    qw::joystickOpenIn(dir_, [this](const std::string& path) { return open(path); }, queries_);
    EXPECT_EQ((std::vector<int>{1, 8, 8}), joystickAnswers());
    std::string problem;
    EXPECT_TRUE(qw::applyJoystickLine(line("joystick 2 3"), problem)) << problem;
    EXPECT_EQ((std::vector<int>{1, 2, 3}), joystickAnswers());
    qw::joystickClose();
    // Closing drops the declared joystick and does not fall back to the real one.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), joystickAnswers());
}

TEST(JoystickDirectoryStart, NoDirectoryMeansNoJoystick) {
    StandInQueries queries;
    bool opened = false;
    qw::evdev::JoystickDirectory directory(
        "/nonexistent/input", [&](const std::string&) { opened = true; return -1; }, queries);
    EXPECT_FALSE(directory.start());
    EXPECT_EQ(nullptr, directory.reported());
    EXPECT_FALSE(opened);
}

// The whole rest of the name must be digits, and the number must fit an int: 99999999999 does not,
// so it gives -1 and no wrapped value.
TEST(JoystickNodeNames, OnlyEventFollowedByDigits) {
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"event0", 0}, {"event17", 17}, {"event", -1}, {"event1a", -1}, {"mouse0", -1},
                 {"js0", -1},   {"event99999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.number, qw::evdev::eventNumber(c.name)) << c.name;
}

TEST(VirtualJoystickLines, FollowTheDeclaration) {
    // One joystick goes through all the steps, so each row depends on those above it; the checks
    // after the loop see what they add up to.
    qw::VirtualJoystick joystick;
    struct Step {
        const char* text;
        const char* problem;  // "" when applied
    } steps[] = {
        {"joystick axis 0 10", "no joystick declared yet"},
        {"joystick button 0 down", "no joystick declared yet"},
        {"joystick 2 4", ""},
        {"joystick axis 1 -700", ""},
        {"joystick axis 2 5", "joystick axis 2 is beyond the 2 declared"},
        {"joystick button 31 down", ""},  // any of the 32, whatever the count
        {"joystick button 3 down", ""},
        {"joystick button 3 up", ""},
    };
    for (const Step& s : steps) {
        std::string problem;
        EXPECT_EQ(*s.problem == 0, joystick.apply(line(s.text), problem)) << s.text;
        EXPECT_EQ(s.problem, problem) << s.text;
    }
    EXPECT_EQ((std::vector<int>{0, -700}), joystick.state().axes);
    EXPECT_EQ(1u << 31, joystick.state().buttons);
    // Button 3 was released and is gone from buttons, but its press stays noted here.
    EXPECT_EQ(1u << 31 | 1u << 3, joystick.state().pressed);

    std::string problem;
    ASSERT_TRUE(joystick.apply(line("joystick 3 0"), problem));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), joystick.state().axes) << "a new declaration starts afresh";
    EXPECT_EQ(0, joystick.state().buttonCount);
    EXPECT_EQ(0u, joystick.state().buttons);
    EXPECT_EQ(0u, joystick.state().pressed);
}

// Start-up queries see the declarations already in the stream at glutInit.
class JoystickStartup : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qw_joystick_vdev.XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
    }
    void TearDown() override {
        qw::devicesShutdown();
        unlink(path_.c_str());
    }
    void start(const char* text) {
        FILE* f = std::fopen(path_.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(text, f);
        std::fclose(f);
        // Called only once the file is complete and closed, because the queries are made straight
        // after it with no wait for further lines.
        qw::devicesInit(path_);
    }
    static std::vector<int> answers() { return joystickAnswers(); }
    std::string path_;
};

TEST_F(JoystickStartup, TheLastDeclarationInTheStreamCounts) {
    // The first declaration and its axis value give way to the last one. Six axes and no buttons
    // still count as a joystick.
    start("joystick 2 4\njoystick axis 0 100\njoystick 6 0\n");
    EXPECT_EQ((std::vector<int>{1, 6, 0}), answers());
}

TEST_F(JoystickStartup, AStreamWithoutADeclarationAddsNoJoystick) {
    qw::devicesInit("");
    std::vector<int> withoutStream = answers();  // a real joystick, if this machine has one
    qw::devicesShutdown();
    // None of these lines declares a joystick: one is for another device, one sets a button before
    // any declaration, and one asks for 65 axes, which is not accepted. The answers must therefore
    // equal those without a stream, whatever the machine has plugged in.
    start("spaceball motion 1 2 3\njoystick button 1 down\njoystick 65 2\n");
    EXPECT_EQ(withoutStream, answers());
}

}  // namespace
