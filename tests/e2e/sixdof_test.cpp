// sixdof: the cube's picture as spaceball events arrive through a virtual
// device stream (a FIFO, written line by line as a person with `echo` would).
//
// Geometry of the default window: the vertical field of view is 45 degrees,
// so at eye depth d one unit spans H / (2 d tan 22.5) pixels of a window H
// pixels high. The front face (z = 1 of the cube at z = -6) lies at d = 5.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "harness.h"
#include "vdev_fifo.h"

namespace qw::test {
namespace {

const double TAN_HALF_FOV = std::tan(M_PI / 8);

bool isRed(Rgb c) { return near(c, Rgb{255, 0, 0}, 40); }
bool isOtherFace(Rgb c) {
    // green, blue, yellow, cyan or magenta: any face but the front one
    return c.g > 128 || c.b > 128;
}

// Pixels per unit at eye depth d in a window of height h.
double pixelsPerUnit(int h, double d) { return h / (2 * d * TAN_HALF_FOV); }

// The toolkit's default size, unplaced.
const Rect kPlace = unplaced(300, 300);

class Sixdof : public BackendTest {
protected:
    void SetUp() override {
        program_ = &run("sixdof", {.args = {"-vdev", fifo_.path()}});
        auto w = desk.waitForWindow("spaceball demo", kPlace);
        ASSERT_TRUE(w.has_value()) << "no sixdof window";
        window_ = *w;
        ASSERT_TRUE(waitUntil([&] { return grab().countIf(isRed) > 0; })) << "the cube never showed";
        start_ = grab();
    }
    void send(const std::string& lines) { fifo_.send(lines); }

    Image grab() const { return window_->grab(); }

    // Waits until the picture satisfies `condition`; returns the last grab.
    Image waitForPicture(const std::function<bool(const Image&)>& condition) {
        Image img;
        bool ok = waitUntil([&] {
            img = grab();
            return condition(img);
        });
        EXPECT_TRUE(ok) << "the picture never reached the expected state";
        return img;
    }
    Image waitForStart() {
        return waitForPicture([&](const Image& img) { return differingPixels(start_, img) == 0; });
    }
    bool changed(const Image& img) const { return differingPixels(start_, img) > 0; }

    VdevFifo fifo_;
    Program* program_ = nullptr;
    std::optional<ScreenWindow> window_;
    Image start_;
};

INSTANTIATE_TEST_SUITE_P(, Sixdof, allBackends(), backendCaseName);

TEST_P(Sixdof, StartsWithTheRedFrontFaceCentred) {
    auto box = start_.boundingBox(isRed);
    ASSERT_TRUE(box.has_value());
    double side = 2 * pixelsPerUnit(start_.height(), 5.0);
    EXPECT_NEAR(side, box->width, 2.0);
    EXPECT_NEAR(side, box->height, 2.0);
    EXPECT_NEAR(start_.width() / 2.0, box->x + box->width / 2.0, 1.5);
    EXPECT_NEAR(start_.height() / 2.0, box->y + box->height / 2.0, 1.5);
    // A full square of red, nothing of the other faces, black around it.
    EXPECT_GE(start_.countIf(isRed), box->width * box->height * 98 / 100);
    EXPECT_EQ(0, start_.countIf(isOtherFace));
    EXPECT_EQ((Rgb{0, 0, 0}), start_.at(2, 2));
}

TEST_P(Sixdof, TranslationMovesTheCubeAlongTheEyeAxes) {
    const int h = start_.height();
    auto startBox = *start_.boundingBox(isRed);
    struct Case {
        const char* line;
        double dx, dy;  // expected move of the face's centre in pixels (y down)
        double depth;   // of the front face afterwards
    } cases[] = {
        {"spaceball motion 1000 0 0\n", pixelsPerUnit(h, 5.0), 0, 5.0},
        {"spaceball motion 0 -500 0\n", 0, 0.5 * pixelsPerUnit(h, 5.0), 5.0},
        {"spaceball motion 0 0 1000\n", 0, 0, 6.0},  // away from the eye: smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        send(c.line);
        Image moved = waitForPicture([&](const Image& img) { return changed(img); });
        auto box = moved.boundingBox(isRed);
        ASSERT_TRUE(box.has_value());
        double side = 2 * pixelsPerUnit(h, c.depth);
        EXPECT_NEAR(side, box->width, 2.0);
        EXPECT_NEAR(side, box->height, 2.0);
        EXPECT_NEAR(startBox.x + startBox.width / 2.0 + c.dx, box->x + box->width / 2.0, 1.5);
        EXPECT_NEAR(startBox.y + startBox.height / 2.0 + c.dy, box->y + box->height / 2.0, 1.5);

        send("spaceball button 2 down\n");  // back to the start for the next case
        waitForStart();
    }
}

TEST_P(Sixdof, RotationTurnsTheCubeAndOnlyAPressResetsIt) {
    const double cx = start_.width() / 2.0, cy = start_.height() / 2.0;
    // One radian about the eye's -z: the front face turns clockwise on screen,
    // so its top-right corner ends up right of the centre, a little below it.
    send("spaceball rotate 0 0 1000\n");
    Image turned = waitForPicture([&](const Image& img) { return changed(img); });
    auto box = turned.boundingBox(isRed);
    ASSERT_TRUE(box.has_value());
    double half = pixelsPerUnit(turned.height(), 5.0);
    double reach = half * std::sqrt(2.0) * std::cos(M_PI / 4 - 1.0);  // corner's horizontal reach
    EXPECT_NEAR(cx + reach, box->x + box->width, 2.5);
    EXPECT_EQ(0, turned.countIf(isOtherFace)) << "a turn about the view axis shows no other face";
    int rightmostY = -1;
    for (int y = 0; y < turned.height(); ++y)
        if (isRed(turned.at(box->x + box->width - 1, y)))
            rightmostY = y;
    EXPECT_GT(rightmostY, cy) << "turned counter-clockwise instead of clockwise";
    EXPECT_LT(rightmostY, cy + half);

    // A turn about the eye's y axis brings the side faces into view.
    send("spaceball rotate 0 700 0\n");
    Image sides = waitForPicture([&](const Image& img) { return img.countIf(isOtherFace) > 500; });

    // A release changes nothing: the motion that follows it in the stream
    // shows up on the turned cube, not on a reset one.
    send("spaceball button 1 up\nspaceball motion 1000 0 0\n");
    Image moved = waitForPicture([&](const Image& img) { return differingPixels(sides, img) > 0; });
    EXPECT_GT(moved.countIf(isOtherFace), 500) << "the release reset the cube";

    send("spaceball button 3 down\n");
    waitForStart();

    // The space bar resets as well.
    send("spaceball rotate 400 300 200\n");
    waitForPicture([&](const Image& img) { return changed(img); });
    ASSERT_TRUE(window_->activate());
    desk.typeKey("space");
    waitForStart();
}

TEST_P(Sixdof, BadAndEmptyRotationsAreHarmless) {
    // A rotation without length has no axis: it must not wreck the
    // orientation. A malformed line is reported and skipped; later lines
    // still arrive. (Under headless the harness's own lines come first.)
    const int before = desk.streamLinesWritten();
    send("spaceball rotate 0 0 0\nspaceball rotate 1 x 3\nspaceball motion 1000 0 0\n");
    Image moved = waitForPicture([&](const Image& img) { return changed(img); });
    auto box = moved.boundingBox(isRed);
    ASSERT_TRUE(box.has_value()) << "the cube vanished";
    double side = 2 * pixelsPerUnit(moved.height(), 5.0);
    EXPECT_NEAR(side, box->width, 2.0);
    EXPECT_NEAR(side, box->height, 2.0);
    EXPECT_EQ(0, moved.countIf(isOtherFace));
    EXPECT_TRUE(program_->waitForStderr("line " + std::to_string(before + 2) + ": 'x' is not an integer"));
    EXPECT_TRUE(program_->waitForStderr("\"spaceball rotate 1 x 3\""));
    EXPECT_TRUE(program_->running());
}

TEST_P(Sixdof, QuitKeysEndWithStatusZero) {
    for (const char* key : {"Escape", "q", "Q"}) {
        SCOPED_TRACE(key);
        Program& p = key == std::string("Escape") ? *program_ : run("sixdof");
        auto w = desk.waitForWindow("spaceball demo", kPlace);
        ASSERT_TRUE(w.has_value());
        ASSERT_TRUE(w->activate());
        desk.typeKey(key);
        auto status = p.waitForExit();
        ASSERT_TRUE(status.has_value()) << key << " did not end sixdof";
        EXPECT_EQ(exitedWith(0), *status);
        EXPECT_EQ("", p.stdoutText());
    }
}

// Streams given at start-up: a file is read from the beginning as soon as the
// loop runs; a path that cannot be opened is reported, and the program goes on.
// Under headless the harness asks for pictures on the program's stream, which
// it does not have here (grabsWithAnyStream): the file case shows its lines
// arrived by the warning about one of them, and the missing stream's picture
// is the one the program writes after its first frame.
class SixdofStartup : public BackendTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sixdof_e2e_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& f : {file_, shot_})
            if (!f.empty())
                unlink(f.c_str());
        if (!dir_.empty())
            rmdir(dir_.c_str());
    }
    std::string dir_, file_, shot_;
    std::unique_ptr<Program> ownRun_;
};

INSTANTIATE_TEST_SUITE_P(, SixdofStartup, allBackends(), backendCaseName);

TEST_P(SixdofStartup, EventsFromAFileArriveWhenTheLoopRuns) {
    file_ = dir_ + "/events";
    {
        std::ofstream out(file_);
        out << "# moved one unit to the right\nspaceball motion 1000 0 0\nspaceball rotate 1 x 3\nspaceball button 1 up";
    }
    Program& p = run("sixdof", {.args = {"-vdev", file_}});
    auto w = desk.waitForWindow("spaceball demo", kPlace);
    ASSERT_TRUE(w.has_value());
    if (desk.differences().grabsWithAnyStream) {
        std::optional<Rect> box;
        const double unit = pixelsPerUnit(w->geometry().height, 5.0);
        EXPECT_TRUE(waitUntil([&] {
            Image img = w->grab();
            box = img.boundingBox(isRed);
            return box && std::fabs(box->x + box->width / 2.0 - (img.width() / 2.0 + unit)) <= 1.5;
        })) << "the cube never moved one unit to the right";
    }
    // The bad line is reported with its number in the file, and nothing else.
    const std::string warning = "sixdof: virtual device stream " + file_ +
                                ", line 3: 'x' is not an integer, skipped: \"spaceball rotate 1 x 3\"\n";
    EXPECT_TRUE(p.waitForStderr(warning));
    EXPECT_EQ(warning, p.stderrText());
    EXPECT_TRUE(p.running());
}

TEST_P(SixdofStartup, AMissingStreamIsReportedAndTheCubeStillShows) {
    const Program::Options options{.args = {"-vdev", "/nonexistent/spaceball"}};
    Program* p = nullptr;
    if (desk.differences().grabsWithAnyStream) {
        p = &run("sixdof", options);
    } else {
        shot_ = dir_ + "/first-frame.png";
        Program::Options own = options;
        own.env = {"QUILLWIN_BACKEND=headless", "QUILLWIN_SCREENSHOT=" + shot_, "QUILLWIN_SCREENSHOT_AFTER_MS=0"};
        own.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QUILLWIN_SCREENSHOT_CROP"};
        ownRun_ = std::make_unique<Program>("sixdof", own);
        p = ownRun_.get();
    }
    EXPECT_TRUE(p->waitForStderr("cannot open virtual device stream /nonexistent/spaceball: No such file or directory"));
    auto centred = [](const Image& img) {
        auto box = img.boundingBox(isRed);
        return box && std::fabs(box->x + box->width / 2.0 - img.width() / 2.0) <= 1.5;
    };
    if (desk.differences().grabsWithAnyStream) {
        auto w = desk.waitForWindow("spaceball demo", kPlace);
        ASSERT_TRUE(w.has_value());
        EXPECT_TRUE(waitUntil([&] { return centred(w->grab()); }));
    } else {
        struct stat st{};
        ASSERT_TRUE(waitUntil([&] { return stat(shot_.c_str(), &st) == 0; })) << "no picture at " << shot_;
        Image img = Image::readPng(shot_).crop(kPlace);
        keepForFailure(img);
        EXPECT_TRUE(centred(img));
    }
    EXPECT_TRUE(p->running());
}

}  // namespace
}  // namespace qw::test
