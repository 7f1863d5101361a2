// solidshow: the overlay's rows pixel for pixel, the console line and the key
// rules it shows, where both pipelines put the shapes, the shader's
// highlight, culling, the normals, and the ways out.
//
// Geometry of the 800 x 600 window: the frustum's half-height is 1 at the
// near plane 2, so at depth 6 the window spans 6 units vertically, 100 pixels
// per unit. The solid copy sits 1.2 units above the centre, the wire copy
// 1.2 below.
#include <cstdlib>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_text.h"
#include "harness.h"

namespace qw::test {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kPixelsPerUnit = 100.0;

// The overlay's colour (0.1, 0.1, 0.4): nothing lit red ever leans to blue.
bool isOverlay(Rgb c) { return c.b > 60 && c.b > c.r + 40 && c.b > c.g + 40; }
bool isShape(Rgb c) { return (c.r < 245 || c.g < 245 || c.b < 245) && !isOverlay(c); }

// Pixels where the picture and the expected overlay rows disagree, over the
// left part of the window (the rows' length and well beyond the last row).
struct OverlayDiff {
    int missing = 0, extra = 0;
    bool none() const { return missing == 0 && extra == 0; }
};

OverlayDiff compareOverlay(const Image& img, const std::vector<std::string>& rows) {
    const int h = lineHeight9x15(), w = advance9x15();
    PixelSet ink;
    for (size_t i = 0; i < rows.size(); ++i) {
        int row = int(i) + 1;
        PixelSet line = textInk9x15(rows[i], w, kHeight - row * h, kHeight);
        ink.insert(line.begin(), line.end());
    }
    OverlayDiff diff;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 420 && x < img.width(); ++x) {
            bool expected = ink.count({x, y}) > 0;
            bool shown = isOverlay(img.at(x, y));
            diff.missing += expected && !shown;
            diff.extra += shown && !expected;
        }
    return diff;
}

std::string join(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows)
        s += "  \"" + r + "\"\n";
    return s;
}

// Bounding box of the shape pixels in the upper (solid) or lower (wire) half.
std::optional<Rect> shapeBox(const Image& img, bool upper) {
    Image half = img.crop(Rect{0, upper ? 0 : kHeight / 2, kWidth, kHeight / 2});
    auto box = half.boundingBox(isShape);
    if (box && !upper)
        box->y += kHeight / 2;
    return box;
}

// Where a per-fragment Phong highlight sits on the unit sphere at
// (0, 1.2, -6) in eye space, lit from the direction (2, 5, 5), seen from the
// eye at the origin: at the normal halfway between the light and the eye.
std::pair<double, double> phongHighlight() {
    auto unit = [](std::array<double, 3> v) {
        double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    const std::array<double, 3> light = unit({2, 5, 5}), centre = {0, 1.2, -6};
    std::array<double, 3> n = {0, 0, 1}, p{};
    for (int i = 0; i < 50; ++i) {
        for (int k = 0; k < 3; ++k)
            p[size_t(k)] = centre[size_t(k)] + n[size_t(k)];
        auto toEye = unit({-p[0], -p[1], -p[2]});
        n = unit({light[0] + toEye[0], light[1] + toEye[1], light[2] + toEye[2]});
    }
    const double f = kPixelsPerUnit * 6;
    return {kWidth / 2.0 + f * p[0] / -p[2], kHeight / 2.0 - f * p[1] / -p[2]};
}

// The whitest pixel inside a shape's outline.
Point whitestIn(const Image& img, Rect box) {
    Point best{box.x, box.y};
    int bestValue = -1;
    const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0, r = box.width / 2.0 - 3;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            Rgb c = img.at(x, y);
            if (std::hypot(x - cx, y - cy) < r && c.g + c.b > bestValue)
                bestValue = c.g + c.b, best = Point{x, y};
        }
    return best;
}

// Where solidshow places its window.
const Rect kPlace{40, 40, 800, 600};

class Solidshow : public BackendTest {
protected:
    void SetUp() override {
        program_ = &run("solidshow");
        auto w = desk.waitForWindow("Quillwin Shapes", kPlace);
        ASSERT_TRUE(w.has_value()) << "no solidshow window";
        window_ = *w;
        ASSERT_TRUE(window_->activate());
        ASSERT_TRUE(waitUntil([&] { return shapeBox(grab(), true).has_value(); })) << "nothing drawn";
    }

    Image grab() const { return window_->grab(); }

    // Types each entry: a single character as itself, longer ones as key names.
    void press(const std::vector<std::string>& keys) {
        for (const std::string& k : keys)
            desk.typeKey(k);
    }

    void expectOverlay(const std::vector<std::string>& rows) {
        OverlayDiff diff;
        bool ok = waitUntil([&] {
            diff = compareOverlay(grab(), rows);
            return diff.none();
        });
        EXPECT_TRUE(ok) << "overlay differs from\n"
                        << join(rows) << diff.missing << " pixels missing, " << diff.extra << " extra";
    }

    // Waits for a whole console line after `mark`.
    bool waitForLine(size_t mark, const std::string& line) {
        return program_->waitForStdoutAfter(mark, "\n" + line + "\n");
    }

    // A picture drawn after the console line `line` was printed: the line
    // comes before its frame's swap, so one more line is waited for.
    Image pictureAfter(const std::string& line) {
        EXPECT_TRUE(waitForLine(0, line));
        size_t mark = program_->stdoutSize();
        EXPECT_TRUE(waitForLine(mark, line));
        return grab();
    }

    Program* program_ = nullptr;
    std::optional<ScreenWindow> window_;
};

TEST_P(Solidshow, OverlayRowsFollowTheShapeAndTheSwitches) {
    EXPECT_EQ(kWidth, window_->geometry().width);
    EXPECT_EQ(kHeight, window_->geometry().height);
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<std::string> rows;
    } cases[] = {
        {"start: nine rows for a shape without parameters",
         {},
         {"Shape PgUp PgDn: Tetrahedron", "Slices +-: 16   Stacks <>: 16", "nSides +-: 16   nRings <>: 16",
          "Depth  (): 4", "Perspective projection (p)", "Using fixed function pipeline (s)",
          "Smooth shading (f)", "1D rotation (r)", "visualizing normals: 0 (n)"}},
        {"torus: two parameter rows, eleven in all",
         {"Page_Down", "Page_Down", "Page_Down", "Page_Down", "Page_Down", "Left", "Left", "+", ">", ">", "9"},
         {"Shape PgUp PgDn: Torus", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Inner radius Left Right: 0.062500", "Outer radius  Up  Down : 1.000000",
          "Perspective projection (p)", "Using fixed function pipeline (s)", "Smooth shading (f)",
          "1D rotation (r)", "visualizing normals: 0 (n)"}},
        {"shader on: no shading row",
         {"s", "f", "r", "n"},
         {"Shape PgUp PgDn: Torus", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Inner radius Left Right: 0.062500", "Outer radius  Up  Down : 1.000000",
          "Perspective projection (p)", "Using shader (s)", "2D rotation (r)", "visualizing normals: 1 (n)"}},
        {"sphere, fixed function and flat",
         {"S", "N", "R", "Page_Up", "Up"},
         {"Shape PgUp PgDn: Sphere", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Radius  Up  Down : 2.000000", "Perspective projection (p)",
          "Using fixed function pipeline (s)", "Flat shading (f)", "1D rotation (r)",
          "visualizing normals: 0 (n)"}},
        {"cone", {"Page_Up", "F", "Right", "Right", "Right"},
         {"Shape PgUp PgDn: Cone", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Base   Left Right: 0.500000", "Height  Up  Down : 2.000000",
          "Perspective projection (p)", "Using fixed function pipeline (s)", "Smooth shading (f)",
          "1D rotation (r)", "visualizing normals: 0 (n)"}},
        {"cylinder", {"Page_Up", "Down", "Down", "Down"},
         {"Shape PgUp PgDn: Cylinder", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Radius Left Right: 0.500000", "Height  Up  Down : 0.250000",
          "Perspective projection (p)", "Using fixed function pipeline (s)", "Smooth shading (f)",
          "1D rotation (r)", "visualizing normals: 0 (n)"}},
        {"cuboctahedron: a size", {"Page_Up"},
         {"Shape PgUp PgDn: Cuboctahedron", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 3", "Size  Up  Down : 0.250000", "Perspective projection (p)",
          "Using fixed function pipeline (s)", "Smooth shading (f)", "1D rotation (r)",
          "visualizing normals: 0 (n)"}},
        {"sponge: a scale", {"Page_Up", "Page_Up", "Page_Up", "Page_Up", "Page_Up", "Page_Up", "Page_Up", ")", ")"},
         {"Shape PgUp PgDn: SierpinskiSponge", "Slices +-: 17   Stacks <>: 18", "nSides +-: 17   nRings <>: 18",
          "Depth  (): 5", "Scale  Up  Down : 0.250000", "Perspective projection (p)",
          "Using fixed function pipeline (s)", "Smooth shading (f)", "1D rotation (r)",
          "visualizing normals: 0 (n)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        expectOverlay(c.rows);
    }
    EXPECT_EQ("", program_->stdoutText()) << "no console line while the overlay shows";
    EXPECT_EQ("", program_->stderrText());
}

TEST_P(Solidshow, ConsoleLineShowsTheKeyRulesWhileTheOverlayIsHidden) {
    desk.typeKey("i");
    ASSERT_TRUE(waitForLine(0, "Shape 0 slides 16 stacks 16"));
    // Each case starts where the previous one ended; its last key makes the
    // expected line one that no earlier state printed.
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* line;
    } cases[] = {
        {"slices stop at -1", {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
                               "_", "_", "_", "=", "<"},
         "Shape 0 slides 0 stacks 15"},
        {"stacks stop at -1", {",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", "<",
                               "<", ".", "+"},
         "Shape 0 slides 1 stacks 0"},
        {"Page Down from the first shape wraps to the cuboctahedron", {"Page_Down"}, "Shape 14 slides 1 stacks 0"},
        {"Page Up from the last wraps to the first", {"Page_Up", "+"}, "Shape 0 slides 2 stacks 0"},
        {"arrow keys leave the shape alone", {"Left", "Right", "Up", "Down", "Home", "F5", "+"},
         "Shape 0 slides 3 stacks 0"},
        {"with the shader Page Down skips the cuboctahedron", {"s", "Page_Down"}, "Shape 13 slides 3 stacks 0"},
        {"and Page Up skips it too", {"Page_Up", "+"}, "Shape 0 slides 4 stacks 0"},
        {"the shader switched on leaves the cuboctahedron", {"S", "Page_Down", "s", "+"},
         "Shape 0 slides 5 stacks 0"},
        {"switched off it stays on the tetrahedron", {"s", "+"}, "Shape 0 slides 6 stacks 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = program_->stdoutSize();
        press(c.keys);
        ASSERT_TRUE(waitForLine(mark, c.line)) << program_->stdoutSince(mark).substr(0, 400);
    }
    // Every line is a console line of the one format.
    for (const std::string& line : program_->stdoutLines()) {
        int shape, slices, stacks;
        char tail;
        ASSERT_EQ(3, std::sscanf(line.c_str(), "Shape %d slides %d stacks %d%c", &shape, &slices, &stacks, &tail))
            << line;
    }

    // With the overlay back, frames go on without console lines.
    desk.typeKey("I");
    Image first;
    ASSERT_TRUE(waitUntil([&] {
        first = grab();
        return compareOverlay(first, {"Shape PgUp PgDn: Tetrahedron"}).missing == 0;
    }));
    // A line the last hidden frame printed may still be on its way: let a
    // new frame pass first, then nothing more may come.
    Image next;
    ASSERT_TRUE(waitUntil([&] { return differingPixels(first, next = grab()) > 200; })) << "the shapes stopped";
    size_t mark = program_->stdoutSize();
    ASSERT_TRUE(waitUntil([&] { return differingPixels(next, grab()) > 200; }));
    EXPECT_EQ("", program_->stdoutSince(mark));
    EXPECT_EQ("", program_->stderrText());
}

TEST_P(Solidshow, BothPipelinesPutTheSphereWhereEachProjectionSays) {
    press({"i", "Page_Down", "Page_Down", "Page_Down", "Page_Down"});
    // Perspective: the outline of a unit sphere at depth 6, 1.2 off the
    // axis, is as wide as on the axis and stretched away from it.
    // Orthographic: 6 units over 600 pixels, a circle 200 across.
    const double f = kPixelsPerUnit * 6;  // focal length in pixels
    const double theta = std::atan(1.2 / 6), alpha = std::asin(1 / std::hypot(1.2, 6.0));
    const double tanFar = std::tan(theta + alpha), tanNear = std::tan(theta - alpha);
    const double perspWidth = 2 * f / std::sqrt(35.0), perspHeight = f * (tanFar - tanNear);
    const double perspOffset = f * (tanFar + tanNear) / 2;
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* line;
        double width, height, offset;  // offset: of each copy's middle from the window's
    } cases[] = {
        {"fixed function, perspective", {}, "Shape 11 slides 16 stacks 16", perspWidth, perspHeight, perspOffset},
        {"fixed function, orthographic", {"p", "+"}, "Shape 11 slides 17 stacks 16", 200, 200, 120},
        {"shader, orthographic", {"s", "+"}, "Shape 11 slides 18 stacks 16", 200, 200, 120},
        {"shader, perspective", {"P", "+"}, "Shape 11 slides 19 stacks 16", perspWidth, perspHeight, perspOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        Image img = pictureAfter(c.line);
        auto solid = shapeBox(img, true), wire = shapeBox(img, false);
        ASSERT_TRUE(solid && wire);
        // Inscribed polygons come up to 2% short of the true outline.
        EXPECT_NEAR(c.width, solid->width, 5);
        EXPECT_NEAR(c.height, solid->height, 5);
        EXPECT_NEAR(kWidth / 2.0, solid->x + solid->width / 2.0, 2.5);
        EXPECT_NEAR(kHeight / 2.0 - c.offset, solid->y + solid->height / 2.0, 2.5);
        EXPECT_NEAR(c.width, wire->width, 5);
        EXPECT_NEAR(kWidth / 2.0, wire->x + wire->width / 2.0, 2.5);
        EXPECT_NEAR(kHeight / 2.0 + c.offset, wire->y + wire->height / 2.0, 2.5);
    }
    EXPECT_EQ("", program_->stderrText());
}

// With back faces culled, a shape wound the wrong way round shows its
// inside: faces whose outward normals look away from the eye and the light,
// lit by the ambient share alone. Wound right, most of what shows is lit.
TEST_P(Solidshow, CulledShapesShowTheirLitOutsides) {
    press({"i"});
    struct Case {
        const char* name;
        int pageUps;  // from the previous shape
        int index;
    } cases[] = {
        // The spoon is too thin a shell to tell its sides apart this way.
        {"teapot", 7, 7}, {"teacup", 1, 8}, {"cuboctahedron", 6, 14},
    };
    int slices = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.pageUps; ++i)
            desk.typeKey("Page_Up");
        desk.typeKey("+");
        ++slices;
        pictureAfter("Shape " + std::to_string(c.index) + " slides " + std::to_string(slices) + " stacks 16");
        // The shape turns with the clock, and how much of a right side faces
        // the light depends on the angle: watch it turn for a while, and for
        // 20 looks at least (a loaded machine looks slowly). A wrong winding
        // shows the inside at every angle.
        int shown = 0, lit = 0, bestShown = 0, bestLit = -1;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(3), latest = start + std::chrono::seconds(30);
        for (int looks = 0; (std::chrono::steady_clock::now() < until || looks < 20) &&
                            std::chrono::steady_clock::now() < latest;
             ++looks) {
            Image solid = grab().crop(Rect{0, 0, kWidth, kHeight / 2});
            shown = solid.countIf(isShape);
            lit = solid.countIf([](Rgb p) { return isShape(p) && p.r > 110; });
            if (shown > 500 && (bestLit < 0 || lit * bestShown > bestLit * shown))
                bestShown = shown, bestLit = lit;
            if (bestLit > bestShown * 6 / 10)
                break;
        }
        ASSERT_GT(bestShown, 500);
        EXPECT_GT(bestLit, bestShown * 6 / 10) << "at best " << bestLit << " of " << bestShown << " pixels lit";
    }
}

// The counts go down to -1 and are passed on as they are: the toolkit draws
// nothing for counts too small, silently, and the shape comes back.
TEST_P(Solidshow, CountsTooSmallDrawNothingUntilRaisedAgain) {
    press({"i", "Page_Down", "Page_Down", "Page_Down", "Page_Down"});
    std::vector<std::string> toFloor(17, "-");
    toFloor.push_back("<");
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* line;  // the console line of the state, which the last key makes new
        bool drawn;
    } cases[] = {
        {"sphere of -1 slices", toFloor, "Shape 11 slides -1 stacks 15", false},
        {"sphere of 2 slices", {"+", "+", "+"}, "Shape 11 slides 2 stacks 15", true},
        {"sponge of depth -1",
         {"Page_Down", "Page_Down", "Page_Down", "Page_Down", "Page_Down", "(", "(", "(", "(", "(", "(", "+"},
         "Shape 6 slides 3 stacks 15", false},
        {"sponge of depth 0", {")", "+"}, "Shape 6 slides 4 stacks 15", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        Image img = pictureAfter(c.line);
        // The frame before the new state may still be what a loaded machine
        // shows first; only the new state's picture ends the wait.
        auto shows = [&](const Image& i) {
            return shapeBox(i, true).has_value() == c.drawn && shapeBox(i, false).has_value() == c.drawn;
        };
        if (!shows(img)) waitUntil([&] { return shows(img = grab()); }, Millis{3000});
        EXPECT_EQ(c.drawn, shapeBox(img, true).has_value());
        EXPECT_EQ(c.drawn, shapeBox(img, false).has_value());
    }
    EXPECT_EQ("", program_->stderrText());
}

TEST_P(Solidshow, NormalsStickOutOnNAndGoAgain) {
    // The sphere keeps its outline while it turns; normals a quarter of its
    // radius long widen it on every side.
    press({"i", "Page_Down", "Page_Down", "Page_Down", "Page_Down"});
    ASSERT_TRUE(waitForLine(0, "Shape 11 slides 16 stacks 16"));
    auto outline = [&](bool upper) {
        std::optional<Rect> box;
        EXPECT_TRUE(waitUntil([&] {
            box = shapeBox(grab(), upper);
            return box.has_value();
        }));
        return box.value_or(Rect{});
    };
    // The line can show before the last shape's frames are gone: the sphere's
    // outline is the one that stays put over a few pictures in a row.
    Rect plain = outline(true);
    int same = 0;
    EXPECT_TRUE(waitUntil([&] {
        Rect now = outline(true);
        same = std::abs(now.width - plain.width) <= 1 && std::abs(now.height - plain.height) <= 1 ? same + 1 : 0;
        plain = now;
        return same >= 3;
    })) << "the sphere's outline never settled";

    struct Case {
        const char* what;
        std::vector<std::string> on, off;
    } cases[] = {
        {"fixed function", {"n"}, {"N"}},
        {"through the shader", {"s", "n"}, {"n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.on);
        EXPECT_TRUE(waitUntil([&] { return shapeBox(grab(), true).value_or(Rect{}).width > plain.width * 1.15; }))
            << "no normals beyond the outline";
        press(c.off);
        EXPECT_TRUE(waitUntil([&] { return std::abs(outline(true).width - plain.width) <= 3; }))
            << "normals still shown";
    }
    EXPECT_EQ("", program_->stderrText());
}

TEST_P(Solidshow, ShaderPathLightsEachFragmentWithItsOwnHighlight) {
    press({"i", "Page_Down", "Page_Down", "Page_Down", "Page_Down"});
    Image fixed = pictureAfter("Shape 11 slides 16 stacks 16");
    auto fixedBox = shapeBox(fixed, true);
    ASSERT_TRUE(fixedBox.has_value());
    const auto [hx, hy] = phongHighlight();

    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* line;
    } cases[] = {
        {"shader on", {"s", "+"}, "Shape 11 slides 17 stacks 16"},
        {"the shade model plays no part", {"f", "+"}, "Shape 11 slides 18 stacks 16"},
        {"off and on again, built once", {"s", "s", "+"}, "Shape 11 slides 19 stacks 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        Image img = pictureAfter(c.line);
        auto box = shapeBox(img, true);
        ASSERT_TRUE(box.has_value());
        // Its own matrices put the sphere where the fixed-function ones did
        // (the turning polygon's outline wobbles by a pixel or two).
        EXPECT_NEAR(fixedBox->x + fixedBox->width / 2.0, box->x + box->width / 2.0, 2);
        EXPECT_NEAR(fixedBox->y + fixedBox->height / 2.0, box->y + box->height / 2.0, 2);
        EXPECT_NEAR(fixedBox->width, box->width, 5);
        EXPECT_NEAR(fixedBox->height, box->height, 5);
        // Lit per vertex, with the eye at infinity, the fixed-function peak
        // would sit some 14 pixels higher, and wander with the vertices.
        Point peak = whitestIn(img, *box);
        EXPECT_NEAR(hx, peak.x, 2.5);
        EXPECT_NEAR(hy, peak.y, 2.5);
        EXPECT_TRUE(near(img.at(peak.x, peak.y), Rgb{255, 255, 255}, 12)) << img.at(peak.x, peak.y);
        // Red material: the middle is lit red and nothing else.
        Rgb middle = img.at(box->x + box->width / 2, box->y + box->height / 2);
        EXPECT_GT(middle.r, 150) << middle;
        EXPECT_LT(std::max(middle.g, middle.b), 40) << middle;
        ASSERT_TRUE(shapeBox(img, false).has_value()) << "no wire copy";
    }
    // A clean build and clean frames: no log, no warning, no GL error.
    EXPECT_EQ("", program_->stderrText());
}

TEST_P(Solidshow, EscapeQAndAWindowCloseReturnZero) {
    desk.typeKey("Escape");
    auto status = program_->waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(exitedWith(0), *status);

    for (const char* key : {"q", "Q", ""}) {
        SCOPED_TRACE(*key ? key : "window close");
        Program& p = run("solidshow");
        auto w = desk.waitForWindow("Quillwin Shapes", kPlace);
        ASSERT_TRUE(w.has_value());
        ASSERT_TRUE(waitUntil([&] { return shapeBox(w->grab(), true).has_value(); }));
        if (*key) {
            ASSERT_TRUE(w->activate());
            desk.typeKey(key);
        } else {
            w->close();
        }
        auto s = p.waitForExit();
        ASSERT_TRUE(s.has_value()) << "still running";
        EXPECT_EQ(exitedWith(0), *s);
        EXPECT_EQ("", p.stderrText());
    }
}

// A GL below 2.0 (Mesa told to report 1.5) has none of the shader entry
// points: one message naming
// the whole list, without a line end, and status 1 before any frame.
class SolidshowStartup : public BackendTest {};

TEST_P(SolidshowStartup, WithoutShaderEntryPointsItStopsWithTheWholeList) {
    Program& p = run("solidshow", {.env = {"MESA_GL_VERSION_OVERRIDE=1.5"}});
    auto status = p.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(exitedWith(1), *status);
    EXPECT_EQ("glCreateShader, glShaderSource, glCompileShader, glCreateProgram, glAttachShader, "
              "glLinkProgram, glUseProgram, glGetShaderiv, glGetShaderInfoLog, glGetProgramiv, "
              "glGetProgramInfoLog, glGetAttribLocation, glGetUniformLocation, glUniformMatrix4fv "
              "or gl_UniformMatrix3fv not found",
              p.stderrText());
    EXPECT_EQ("", p.stdoutText());
}

INSTANTIATE_TEST_SUITE_P(, Solidshow, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, SolidshowStartup, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
