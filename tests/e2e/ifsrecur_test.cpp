// End-to-end tests of the IFS viewers' shared start-up (both programs) and of
// the recursive viewer ifsrecur: the window's pixels are read back and
// compared with where the view puts the fractal.
//
// Geometry of the unzoomed 500x250 view: the picture plane z = -5 spans
// x -5..5 and y -2.5..2.5, i.e. 50 pixels per eye-space unit, and a point
// (x, y) of the system is drawn at eye (2.5 x - 1, 2.5 y). The Koch curve
// from (0, 0) to (1, 0) therefore lies in pixels x 200..325, y 89..125.
#include "harness.h"

// After the harness: Xlib's macros (None, Bool) would break GoogleTest.
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

using namespace qw::test;

namespace {

const char BACK_MESSAGE[] = "Back from the 'Quillwin' main loop\n";

bool isInk(Rgb c)
{
    return c.r < 128 && c.g < 128 && c.b < 128;
}

int inkCount(const Image &img)
{
    return img.countIf(isInk);
}

std::string fixture(const std::string &name)
{
    return sourceDirectory() + "/tests/e2e/fixtures/ifs/" + name;
}

// An empty working directory, so that no fractals.dat can be found.
class EmptyDir {
public:
    EmptyDir()
    {
        char pattern[] = "/tmp/ifs_e2e.XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~EmptyDir() { rmdir(path_.c_str()); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Pixel of a point of the system in the unzoomed, unpanned view.
Point pixelOf(double x, double y)
{
    return Point{(int)std::lround(50.0 * (2.5 * x - 1.0) + 250.0), (int)std::lround(125.0 - 50.0 * 2.5 * y)};
}

// Any ink within one pixel of p.
bool inkNear(const Image &img, Point p)
{
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (isInk(img.at(p.x + dx, p.y + dy)))
                return true;
    return false;
}

// img moved by (dx, dy) pixels, white where nothing moved in.
Image shifted(const Image &img, int dx, int dy)
{
    Image out(img.width(), img.height(), Rgb{255, 255, 255});
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            if (Rect{0, 0, img.width(), img.height()}.contains(x + dx, y + dy))
                out.set(x + dx, y + dy, img.at(x, y));
    return out;
}

// Watches the root window, from a connection of its own, for the creation of
// a 500x250 top-level window (a viewer's), so that "no window was created" can
// be checked after the program ended. The size tells the viewer's window from
// those the window manager keeps making.
class WindowCreationWatch {
public:
    explicit WindowCreationWatch(const XServer &x)
    {
        dpy_ = XOpenDisplay(x.displayName().c_str());
        if (dpy_ != nullptr) {
            XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
            XSync(dpy_, False);
        }
    }
    ~WindowCreationWatch()
    {
        if (dpy_ != nullptr)
            XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    int viewerWindowsCreated()
    {
        XSync(dpy_, False);
        int n = 0;
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.width == 500 && ev.xcreatewindow.height == 250)
                n++;
        }
        return n;
    }

private:
    Display *dpy_ = nullptr;
};

// ---- start-up shared by both viewers -----------------------------------------

// Where both viewers place their window.
const Rect VIEWER_PLACE{140, 140, 500, 250};

class IfsViewerStartup : public testing::TestWithParam<std::tuple<const char *, Backend>> {
protected:
    Desktop desk{std::get<1>(GetParam())};
    const char *viewer() const { return std::get<0>(GetParam()); }
};

std::string startupCaseName(const testing::TestParamInfo<std::tuple<const char *, Backend>> &info)
{
    return std::string(std::get<0>(info.param)) + "_" + backendName(std::get<1>(info.param));
}

TEST_P(IfsViewerStartup, MissingFileGivesKochCurveAndEscapeEndsCleanly)
{
    EmptyDir dir;
    ASSERT_FALSE(dir.path().empty());
    Program &p = desk.run(viewer(), Program::Options{.workDir = dir.path()});

    ASSERT_TRUE(p.waitForStdout("ERROR opening file <fractals.dat>\n"));
    std::optional<ScreenWindow> win = desk.waitForWindow("Koch Snowflake", VIEWER_PLACE);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->geometry().width, 500);
    EXPECT_EQ(win->geometry().height, 250);

    // Black on white, filling the curve's box (ifsdust's cloud reaches the
    // ends of the curve only after a while).
    std::optional<Rect> box;
    bool filled = waitUntil([&] {
        Image img = win->grab();
        box = img.boundingBox(isInk);
        return box && img.dominant() == Rgb{255, 255, 255} && std::abs(box->x - 200) <= 2 &&
               std::abs(box->x + box->width - 326) <= 2 && std::abs(box->y - 89) <= 2 &&
               std::abs(box->y + box->height - 126) <= 2;
    });
    EXPECT_TRUE(filled) << "ink box " << (box ? *box : Rect{}) << ", expected about 126x37+200+89";

    ASSERT_TRUE(win->activate());
    desk.typeKey("Escape");
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_EQ(p.stdoutText(), std::string("ERROR opening file <fractals.dat>\n") + BACK_MESSAGE);
    EXPECT_EQ(p.stderrText(), "");
}

TEST_P(IfsViewerStartup, TruncatedFileEndsWithStatusOneBeforeAnyWindow)
{
    std::optional<WindowCreationWatch> watch;  // X alone tells of windows created and gone at once
    if (desk.backend() == Backend::X11)
        watch.emplace(desk.x11());
    ASSERT_TRUE(!watch || watch->ok());
    Program &p = desk.run(viewer(), {.args = {fixture("truncated.dat")}});

    EXPECT_EQ(p.waitForExit(), exitedWith(1));
    EXPECT_EQ(p.stderrText(), "fgets failed\n");
    EXPECT_EQ(p.stdoutText(), "");
    if (watch) {
        EXPECT_EQ(watch->viewerWindowsCreated(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothViewers, IfsViewerStartup,
                         testing::Combine(testing::Values("ifsrecur", "ifsdust"), allBackends()), startupCaseName);

// Window titles are read back from the X server.
class IfsViewerTitle : public DesktopTest, public testing::WithParamInterface<const char *> {};

TEST_P(IfsViewerTitle, FileTitleNamesTheWindow)
{
    WindowCreationWatch watch(x);
    ASSERT_TRUE(watch.ok());
    Program &p = run(GetParam(), {fixture("bigbox.dat")});
    EXPECT_TRUE(x.waitForWindow("Big Box"));
    EXPECT_TRUE(p.running());
    // The watch that finds no window for a truncated file sees this one.
    EXPECT_EQ(watch.viewerWindowsCreated(), 1);
    EXPECT_EQ(p.stdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(BothViewers, IfsViewerTitle, testing::Values("ifsrecur", "ifsdust"));

// ---- ifsrecur ----------------------------------------------------------------

class IfsRecurTest : public BackendTest {
protected:
    // Starts ifsrecur on the Koch default and waits for its first picture.
    ScreenWindow startKoch()
    {
        Program &p = run("ifsrecur", Program::Options{.workDir = dir_.path()});
        program_ = &p;
        std::optional<ScreenWindow> win = desk.waitForWindow("Koch Snowflake", VIEWER_PLACE);
        if (!win)
            throw std::runtime_error("no Koch Snowflake window");
        if (!win->activate())
            throw std::runtime_error("Koch Snowflake window did not get the focus");
        // Until its first display the window may show anything, black included.
        bool drawn = waitUntil([&] {
            Image img = win->grab();
            return img.dominant() == Rgb{255, 255, 255} && inkCount(img) > 0;
        });
        if (!drawn)
            throw std::runtime_error("no Koch curve drawn");
        return *win;
    }

    // The window's picture once cond holds for it (the last grab otherwise).
    Image waitForPicture(const ScreenWindow &win, const std::function<bool(const Image &)> &cond)
    {
        Image img;
        picture_ok_ = waitUntil([&] {
            img = win.grab();
            return cond(img);
        });
        return img;
    }

    EmptyDir dir_;
    Program *program_ = nullptr;
    bool picture_ok_ = false;
};

TEST_P(IfsRecurTest, DepthKeysChangeThePicture)
{
    ScreenWindow win = startKoch();
    Image depth4 = win.grab();
    EXPECT_GT(inkCount(depth4), 300);

    // Depth 0 is the polyline through the four fixed points: ink along its
    // segments, none at the apex of the curve.
    const Point mid_first = pixelOf(0.178571, 0.061859);
    const Point mid_second = pixelOf(0.5, 0.123718);
    const Point mid_third = pixelOf(0.821429, 0.061859);
    const Point apex = pixelOf(0.5, 0.288675);
    EXPECT_TRUE(inkNear(depth4, apex));
    EXPECT_FALSE(inkNear(depth4, mid_second));

    desk.typeText("----");
    Image depth0 = waitForPicture(win, [&](const Image &img) { return inkNear(img, mid_second); });
    ASSERT_TRUE(picture_ok_);
    EXPECT_TRUE(inkNear(depth0, mid_first));
    EXPECT_TRUE(inkNear(depth0, mid_third));
    EXPECT_FALSE(inkNear(depth0, apex));

    // A further '-' keeps the depth at 0, so one '+' gives depth 1, which
    // reaches the apex again.
    desk.typeText("-+");
    Image depth1 = waitForPicture(win, [&](const Image &img) { return inkNear(img, apex); });
    ASSERT_TRUE(picture_ok_);
    EXPECT_FALSE(inkNear(depth1, mid_second));
    EXPECT_GT(differingPixels(depth1, depth4), 0);

    // Back at depth 4 the picture is the first one again, pixel for pixel;
    // depth 5 adds detail to it.
    desk.typeText("+++");
    waitForPicture(win, [&](const Image &img) { return differingPixels(img, depth4) == 0; });
    EXPECT_TRUE(picture_ok_);
    desk.typeText("+");
    Image depth5 = waitForPicture(win, [&](const Image &img) { return differingPixels(img, depth4) > 0; });
    ASSERT_TRUE(picture_ok_);
    EXPECT_EQ(depth5.boundingBox(isInk), depth4.boundingBox(isInk));

    desk.typeKey("Escape");
    EXPECT_EQ(program_->waitForExit(), exitedWith(0));
    EXPECT_TRUE(program_->stdoutText().ends_with(BACK_MESSAGE));
}

TEST_P(IfsRecurTest, ViewKeysPanZoomAndReset)
{
    ScreenWindow win = startKoch();
    const Image start = win.grab();
    const Rect box0 = *start.boundingBox(isInk);
    // A pan step is 0.1 eye-space units, 5 pixels, at every zoom.
    auto panned = [&](const Image &from, int dx, int dy) {
        Image want = shifted(from, dx, dy);
        return [want](const Image &img) { return differingPixels(img, want) < 20; };
    };
    // The comparison tells a 5-pixel step from a 4-pixel one.
    ASSERT_GT(differingPixels(shifted(start, -4, 0), shifted(start, -5, 0)), 100);

    desk.typeKey("Left");
    Image left = waitForPicture(win, panned(start, -5, 0));
    EXPECT_TRUE(picture_ok_) << "Left moves the picture 5 pixels left";
    desk.typeKey("Up");
    Image up = waitForPicture(win, panned(left, 0, -5));
    EXPECT_TRUE(picture_ok_) << "Up moves the picture 5 pixels up";

    // Page Up magnifies by 1.25 about the centre of the window (250, 125).
    desk.typeKey("Page_Up");
    auto zoomedBox = [](Rect b, double k) {
        double x0 = 250 + (b.x - 250) * k, x1 = 250 + (b.x + b.width - 250) * k;
        double y0 = 125 + (b.y - 125) * k, y1 = 125 + (b.y + b.height - 125) * k;
        return Rect{(int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1 - x0),
                    (int)std::lround(y1 - y0)};
    };
    const Rect want_zoom = zoomedBox(*up.boundingBox(isInk), 1.25);
    Image zoomed = waitForPicture(win, [&](const Image &img) {
        std::optional<Rect> b = img.boundingBox(isInk);
        return b && std::abs(b->x - want_zoom.x) <= 2 && std::abs(b->width - want_zoom.width) <= 3 &&
               std::abs(b->y - want_zoom.y) <= 2 && std::abs(b->height - want_zoom.height) <= 3;
    });
    EXPECT_TRUE(picture_ok_) << "zoomed box " << zoomed.boundingBox(isInk).value_or(Rect{}) << ", expected about "
                             << want_zoom;

    // Zoomed in, a pan step still moves the picture 5 pixels.
    desk.typeKey("Right");
    waitForPicture(win, panned(zoomed, 5, 0));
    EXPECT_TRUE(picture_ok_) << "Right after a zoom moves the picture 5 pixels";

    // Page Down undoes Page Up; R restores the first picture exactly.
    desk.typeKey("Page_Down");
    waitForPicture(win, [&](const Image &img) {
        std::optional<Rect> b = img.boundingBox(isInk);
        return b && std::abs(b->width - box0.width) <= 1;
    });
    EXPECT_TRUE(picture_ok_) << "Page Down returns to the unzoomed size";
    desk.typeKey("R");
    waitForPicture(win, [&](const Image &img) { return differingPixels(img, start) == 0; });
    EXPECT_TRUE(picture_ok_) << "R restores the start view";

    // After a zoom and a reset the pan step is back to its unzoomed size:
    // Page Up, r, Left moves the start picture by 5 pixels, not 4.
    desk.typeKey("Page_Up");
    waitForPicture(win, [&](const Image &img) {
        std::optional<Rect> b = img.boundingBox(isInk);
        return b && b->width > box0.width + 10;
    });
    desk.typeKey("r");
    waitForPicture(win, [&](const Image &img) { return differingPixels(img, start) == 0; });
    EXPECT_TRUE(picture_ok_);
    desk.typeKey("Left");
    waitForPicture(win, panned(start, -5, 0));
    EXPECT_TRUE(picture_ok_) << "a pan step after reset is 5 pixels";
}

TEST_P(IfsRecurTest, OneMapSystemDrawsNothing)
{
    Program &p = run("ifsrecur", {.args = {fixture("onemap.dat")}});
    std::optional<ScreenWindow> win = desk.waitForWindow("Lone Map", VIEWER_PLACE);
    ASSERT_TRUE(win);
    ASSERT_TRUE(win->activate());
    const Rgb white{255, 255, 255};
    const int all = 500 * 250;
    // The window turns white once the first display has cleared it, and
    // nothing is drawn on the white.
    EXPECT_TRUE(waitUntil([&] { return win->grab().count(white) == all; }));
    desk.typeKey("Escape");
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_EQ(p.stdoutText(), BACK_MESSAGE);
}

INSTANTIATE_TEST_SUITE_P(, IfsRecurTest, allBackends(), backendCaseName);

}  // namespace
