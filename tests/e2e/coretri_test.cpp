// coretri: the context it asks for, its report of the GL implementation,
// the triangle in its own projection, and its do-nothing menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "popup_menus.h"

namespace qw::test {
namespace {

constexpr int kRight = 3;

bool isBlack(Rgb c) { return c.r < 16 && c.g < 16 && c.b < 16; }

// The colour channel that clearly leads at a pixel: 0 red, 1 green, 2 blue, -1 none.
int leadingChannel(Rgb c) {
    int v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        if (v[i] > 120 && v[i] > 2 * v[(i + 1) % 3] && v[i] > 2 * v[(i + 2) % 3])
            return i;
    return -1;
}

class CoretriTest : public BackendTest {
protected:
    Program& start(std::vector<std::string> args = {}) {
        Program& p = run("coretri", {.args = std::move(args)});
        EXPECT_TRUE(p.waitForStdout("GLSL: ")) << p.stderrText();
        return p;
    }
    ScreenWindow window(const Program&) {
        // The title is the invocation name.
        auto w = desk.waitForWindow(Program::binaryPath("coretri"), Rect{100, 100, 500, 500});
        if (!w)
            throw std::runtime_error("no coretri window");
        return *w;
    }
    // Asks for a new client size from outside (another client, the
    // compositor), and waits for it.
    void resize(const ScreenWindow& w, int width, int height) {
        ASSERT_TRUE(w.resizeFromOutside(width, height));
        ASSERT_TRUE(waitUntil([&] {
            Rect g = w.geometry();
            return g.width == width && g.height == height;
        })) << w.geometry();
    }
};

TEST_P(CoretriTest, ReportsTheImplementationFirstAndRaisesNoGlErrors) {
    Program& p = start();
    ScreenWindow w = window(p);
    std::vector<std::string> lines = p.stdoutLines();
    ASSERT_GE(lines.size(), 4u);
    const char* prefixes[] = {"Vendor: ", "Renderer: ", "Version: ", "GLSL: "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[size_t(i)].rfind(prefixes[i], 0), 0u) << lines[size_t(i)];
        EXPECT_GT(lines[size_t(i)].size(), std::string(prefixes[i]).size()) << "empty " << prefixes[i];
    }
    EXPECT_EQ(lines.size(), 4u) << "nothing else on standard output";
    // Wait for a drawn frame before judging standard error.
    ASSERT_TRUE(waitUntil([&] { return !isBlack(w.grab().at(120, 500 - 100)); }));
    EXPECT_EQ(p.stderrText(), "") << "no GL error in any stage";
}

TEST_P(CoretriTest, AsksForAForwardCompatible31ContextUnlessTheOnlyArgumentIsClassic) {
    struct Case {
        std::vector<std::string> args;
        bool core;
    } cases[] = {
        {{}, true},
        {{"classic"}, false},
        {{"Classic"}, true},
        {{"classic", "again"}, true},
    };
    for (const Case& c : cases) {
        std::string what = c.args.empty() ? "(no argument)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        SCOPED_TRACE(what);
        Program& p = start(c.args);
        std::string version;
        for (const std::string& line : p.stdoutLines())
            if (line.rfind("Version: ", 0) == 0)
                version = line;
        // A forward-compatible 3.1 context on this GL is a core profile; the
        // toolkit's default context is the compatibility one.
        bool core = version.find("Core Profile") != std::string::npos;
        EXPECT_EQ(core, c.core) << version;
        int major = 0, minor = 0;
        ASSERT_EQ(std::sscanf(version.c_str(), "Version: %d.%d", &major, &minor), 2) << version;
        EXPECT_GE(major * 10 + minor, 31) << version;
        p.stop();
    }
}

TEST_P(CoretriTest, OnA21ContextTheVertexArrayExtensionSuppliesItsCoreNames) {
    // Mesa's 2.1 context lists GL_ARB_vertex_array_object, which defines
    // glGenVertexArrays and glBindVertexArray under those very names.
    Program& p = run("coretri", {.args = {"classic"}, .env = {"MESA_GL_VERSION_OVERRIDE=2.1"}});
    ASSERT_TRUE(p.waitForStdout("GLSL: ")) << p.stderrText();
    EXPECT_NE(p.stdoutText().find("Version: 2.1"), std::string::npos) << p.stdoutText();
    // Past the entry points (its GLSL 1.40 shaders may well fail here).
    EXPECT_FALSE(p.waitForExit(Millis{500}).has_value()) << p.stderrText();
    EXPECT_EQ(p.stderrText().find("not found"), std::string::npos) << p.stderrText();
}

TEST_P(CoretriTest, MenuEntriesAndOtherKeysChangeNothingAndEscapeEnds) {
    Program& p = start();
    ScreenWindow w = window(p);
    ASSERT_TRUE(waitUntil([&] { return !isBlack(w.grab().at(120, 500 - 100)); }));
    // Both pictures compared are taken with the pointer in the same corner.
    w.movePointer(0, 0);
    Image before = w.grab();
    size_t out = p.stdoutSize(), err = p.stderrSize();

    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item + 1);
        auto popup = pressMenu(desk, w, kRight, 400, 100, "Sub menu A1 (01)\nSub menu A2 (02)\nSub menu A3 (03)");
        ASSERT_TRUE(popup);
        Point entry = popupItemCentre(*popup, item);
        desk.movePointer(entry.x, entry.y);
        desk.buttonUp(kRight);
        ASSERT_TRUE(waitNoPopups(desk));
    }
    // Once the pop-up's area is redrawn the picture is the one from before
    // (give or take the rasteriser's rounding between two frames).
    keepForFailure(before, "before");
    w.movePointer(0, 0);
    EXPECT_TRUE(waitUntil([&] { return differingPixels(before, w.grab(), 4) == 0; }))
        << differingPixels(before, w.grab(), 4) << " pixels differ";
    ASSERT_TRUE(w.activate());
    desk.typeText("ax ");
    // Escape ends it; the keys typed before it have been handled by then.
    desk.typeKey("Escape");
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    EXPECT_EQ(p.stdoutSince(out), "");
    EXPECT_EQ(p.stderrSince(err), "");
}

INSTANTIATE_TEST_SUITE_P(, CoretriTest, allBackends(), backendCaseName);

// Resized from outside, which headless has no way to do.
class CoretriResized : public CoretriTest {};

TEST_P(CoretriResized, CornersKeepTheirPlaceAndTheShapeItsProportions) {
    Program& p = start();
    ScreenWindow w = window(p);
    struct Case {
        int width, height;
    } cases[] = {{500, 500}, {600, 300}, {300, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resize(w, c.width, c.height);
        double unit = std::min(c.width, c.height) / 30.0;  // the shorter side spans 30 units
        // Pixel of a point in triangle units, from the bottom-left corner.
        auto at = [&](double ux, double uy) { return Point{int(ux * unit), c.height - 1 - int(uy * unit)}; };
        Image shot;
        ASSERT_TRUE(waitUntil([&] {
            shot = w.grab();
            Point red = at(6, 6);
            return !shot.empty() && shot.width() == c.width && leadingChannel(shot.at(red.x, red.y)) == 0;
        })) << "no red corner";
        struct Corner {
            double ux, uy;
            int channel;
        } corners[] = {{6, 6, 0}, {23, 6, 1}, {6, 23, 2}};
        for (const Corner& k : corners) {
            Point q = at(k.ux, k.uy);
            EXPECT_EQ(leadingChannel(shot.at(q.x, q.y)), k.channel) << "at " << q.x << "," << q.y << " " << shot.at(q.x, q.y);
        }
        for (Point q : {at(1, 1), at(20, 20), at(28, 2)})
            EXPECT_TRUE(isBlack(shot.at(q.x, q.y))) << "outside the triangle at " << q.x << "," << q.y;
        auto box = shot.boundingBox([](Rgb px) { return !isBlack(px); });
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->x, 5 * unit, 3);
        EXPECT_NEAR(box->width, 20 * unit, 4);
        EXPECT_NEAR(box->height, box->width, 4) << "legs of equal length";
        EXPECT_NEAR(box->y + box->height, c.height - 5 * unit, 3);
    }
    EXPECT_EQ(p.stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(, CoretriResized, testing::Values(Backend::X11, Backend::Wayland), backendCaseName);

}  // namespace
}  // namespace qw::test
