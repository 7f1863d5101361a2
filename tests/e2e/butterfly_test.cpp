// butterfly: the console dialogue, the keys, and the trails as drawn.
//
// The trails are checked against an integration of our own: after R the
// start points are the generator's next draws, so with the integration
// stopped, the red trail after k single steps is known exactly, and so is
// where the view puts it on the screen.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

const char SIGMA_PROMPT[] = "Please enter new value for <sigma> (default 10.000000, currently %s): ";
const char B_PROMPT[] = "Please enter new value for <b> (default 2.666667, currently %s): ";
const char R_PROMPT[] = "Please enter new value for <r> (default 28.000000, currently %s): ";

std::string prompt(const char* format, const char* current) {
    char text[200];
    snprintf(text, sizeof text, format, current);
    return text;
}

// --- the oracle: the generator, the integration and the view --------------

using Vec = std::array<double, 3>;
using Mat = std::array<double, 16>;  // column-major, as GL keeps it

struct Generator {
    uint32_t state;
    explicit Generator(uint32_t seed) : state(seed) { next(); }
    int next() {
        state = state * 22695477u + 1u;
        return int((state >> 16) & 0x7FFF);
    }
};

Vec rates(const Vec& p) {
    const double sigma = 10.0, b = 8.0 / 3.0, r = 28.0;
    return {sigma * (p[1] - p[0]), (r + p[2]) * p[0] - p[1], -p[0] * p[1] - b * p[2]};
}

Vec rk4(const Vec& from, double h) {
    auto along = [&](const Vec& k, double f) { return Vec{from[0] + f * k[0], from[1] + f * k[1], from[2] + f * k[2]}; };
    Vec k1 = rates(from), k2 = rates(along(k1, h / 2)), k3 = rates(along(k2, h / 2)), k4 = rates(along(k3, h));
    Vec to;
    for (int i = 0; i < 3; ++i)
        to[i] = from[i] + (h / 6) * (k1[i] + 2 * (k2[i] + k3[i]) + k4[i]);
    return to;
}

// The red trail after the first R: start-up used draws 1 to 6, R draws 7 to 12
// (red first), and each step adds the next point.
std::vector<Vec> redTrailAfterReset(int steps) {
    Generator g(1023);
    for (int i = 0; i < 6; ++i)
        g.next();
    Vec p;
    for (double& c : p)
        c = g.next() / 32767.0;
    std::vector<Vec> trail{p};
    for (int i = 0; i < steps; ++i)
        trail.push_back(p = rk4(p, 0.03));
    return trail;
}

Mat identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Mat multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return m;
}
Mat translation(double x, double y, double z) {
    Mat m = identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
Mat scaling(double s) {
    Mat m = identity();
    m[0] = m[5] = m[10] = s;
    return m;
}
Mat rotationZ(double degrees) {
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Mat m = identity();
    m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
    return m;
}
Mat rotationY(double degrees) {
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Mat m = identity();
    m[0] = c, m[2] = -s, m[8] = s, m[10] = c;
    return m;
}
const Mat VIEW = translation(0, 0, -50);  // what every reshape sets up

// Where a point lands in a width x height window (image rows from the top).
std::pair<double, double> project(const Mat& modelView, const Vec& p, int width, int height) {
    double e[3];
    for (int r = 0; r < 3; ++r)
        e[r] = modelView[r] * p[0] + modelView[4 + r] * p[1] + modelView[8 + r] * p[2] + modelView[12 + r];
    double ratio = float(double(width) / height);
    double ndcX = 10 * e[0] / ratio / -e[2], ndcY = 10 * e[1] / -e[2];
    return {(ndcX + 1) * width / 2, height - (ndcY + 1) * height / 2};
}

bool isRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }

// The red trail's box on screen matches the oracle's, to a pixel or two.
bool redBoxMatches(const Image& img, const Mat& modelView, int steps, std::string* why = nullptr) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Vec& p : redTrailAfterReset(steps)) {
        auto [x, y] = project(modelView, p, img.width(), img.height());
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    auto box = img.boundingBox(isRed);
    const double tol = 2.5;
    bool ok = box && std::fabs(box->x - x0) <= tol && std::fabs(box->y - y0) <= tol &&
              std::fabs(box->x + box->width - 1 - x1) <= tol && std::fabs(box->y + box->height - 1 - y1) <= tol;
    if (why) {
        char text[200];
        snprintf(text, sizeof text, "expected red x %.1f..%.1f y %.1f..%.1f, got %s", x0, x1, y0, y1,
                 box ? (std::to_string(box->x) + ".." + std::to_string(box->x + box->width - 1) + " y " +
                        std::to_string(box->y) + ".." + std::to_string(box->y + box->height - 1))
                           .c_str()
                     : "no red");
        *why = text;
    }
    return ok;
}

// --- the fixture ----------------------------------------------------------

class Butterfly : public BackendTest {
protected:
    // On a terminal, reading standard input flushes the prompt anyway; into
    // a pipe, only the program's own flush makes the prompt visible.
    void start(bool stdoutTerminal) {
        Program::Options options;
        options.stdoutTerminal = stdoutTerminal;
        program_ = &run("butterfly", options);
        auto w = desk.waitForWindow("Lorenz Attractor", unplaced(600, 600));
        ASSERT_TRUE(w.has_value()) << "no butterfly window";
        window_ = *w;
        ASSERT_TRUE(window_->activate());
    }

    Program& p() { return *program_; }
    Image grab() const { return window_->grab(); }

    // Types M and waits for the sigma prompt: all keys typed before have
    // been handled by then.
    void openDialogue(const char* currentSigma) {
        size_t mark = p().stdoutSize();
        desk.typeKey("m");
        std::string expected = prompt(SIGMA_PROMPT, currentSigma);
        ASSERT_TRUE(p().waitForStdoutAfter(mark, expected)) << p().stdoutSince(mark);
        // The prompt is all there is: no line end, and shown before we answer.
        EXPECT_EQ(expected, p().stdoutSince(mark));
    }
    // Answers the prompt on screen and waits for `next` (empty: the last one).
    void answer(const std::string& line, const std::string& next) {
        size_t mark = p().stdoutSize();
        ASSERT_TRUE(p().writeStdin(line));
        if (!next.empty()) {
            ASSERT_TRUE(p().waitForStdoutAfter(mark, next)) << p().stdoutSince(mark);
            EXPECT_EQ(next, p().stdoutSince(mark));
        }
    }
    // Empty answers to the three prompts; the sigma prompt is already shown.
    void answerAllEmpty(const char* b, const char* r) {
        answer("\n", prompt(B_PROMPT, b));
        answer("\n", prompt(R_PROMPT, r));
        answer("\n", "");
    }

    // Stops the integration and restarts it from the next random points.
    void stopAndReset() {
        // Let the trails grow first, so the reset shows as a collapse.
        ASSERT_TRUE(waitUntil([&] {
            auto box = grab().boundingBox(isRed);
            return box && box->width + box->height > 40;
        }));
        desk.typeKey("s");
        desk.typeKey("r");
        std::string why;
        ASSERT_TRUE(waitUntil([&] {
            Image img = grab();
            return !img.boundingBox(isRed) || redBoxMatches(img, VIEW, 0, &why);
        })) << why;
    }
    // One press of space, the picture it leads to, and no further step: the
    // picture must then hold still over a stretch of several timer ticks.
    void stepAndExpect(const Mat& modelView, int steps) {
        desk.typeKey("space");
        std::string why;
        EXPECT_TRUE(waitUntil([&] { return redBoxMatches(grab(), modelView, steps, &why); }))
            << "after step " << steps << ": " << why;
        Image reached = grab();
        EXPECT_FALSE(waitUntil([&] { return differingPixels(reached, grab()) > 0; }, Millis{300}))
            << "the integration went on after step " << steps;
    }
    void expectPicture(const Mat& modelView, int steps) {
        std::string why;
        EXPECT_TRUE(waitUntil([&] { return redBoxMatches(grab(), modelView, steps, &why); })) << why;
    }

    Program* program_ = nullptr;
    std::optional<ScreenWindow> window_;
};

TEST_P(Butterfly, DialogueShowsDefaultAndCurrentValues) {
    start(false);
    openDialogue("10.000000");
    // While the dialogue waits, the window is frozen although the integration
    // runs. (The last frame may still be on its way to the server: take the
    // picture once two grabs in a row agree.) A screen the program draws
    // itself cannot be read while it waits.
    if (desk.differences().grabWhileBusy) {
        Image waiting = grab();
        ASSERT_TRUE(waitUntil([&] {
            Image again = grab();
            bool same = differingPixels(waiting, again) == 0;
            waiting = again;
            return same;
        }));
        EXPECT_FALSE(waitUntil([&] { return differingPixels(waiting, grab()) > 0; }, Millis{600}))
            << "the picture moved while the dialogue waited";
        answerAllEmpty("2.666667", "28.000000");
        EXPECT_TRUE(waitUntil([&] { return differingPixels(waiting, grab()) > 0; })) << "the picture froze for good";
    } else {
        answerAllEmpty("2.666667", "28.000000");
    }

    // New values (one as long as the buffer takes), and answers without a number.
    openDialogue("10.000000");
    answer("7.25" + std::string(74, ' ') + "\n", prompt(B_PROMPT, "2.666667"));
    answer("3\n", prompt(R_PROMPT, "28.000000"));
    answer("nan\n", "");
    openDialogue("7.250000");
    answer("no number\n", prompt(B_PROMPT, "3.000000"));
    answer("\n", prompt(R_PROMPT, "28.000000"));
    answer("-1e3\n", "");
    openDialogue("7.250000");
    answerAllEmpty("3.000000", "-1000.000000");

    // R brings the defaults back.
    desk.typeKey("r");
    openDialogue("10.000000");
    answerAllEmpty("2.666667", "28.000000");
    EXPECT_EQ("", p().stderrText());
    EXPECT_TRUE(p().running());
}

TEST_P(Butterfly, AnswersTooLongOrHoldingANulLeaveTheValue) {
    start(false);
    openDialogue("10.000000");
    // Neither the tail of a long answer nor what follows a NUL may be taken
    // as an answer of its own; NULs at the end of a line count toward its length.
    answer("5" + std::string(78, '\0') + "7777\n", prompt(B_PROMPT, "2.666667"));
    answer("5" + std::string(1, '\0') + std::string(200, '7') + "\n", prompt(R_PROMPT, "28.000000"));
    answer("4" + std::string(1, '\0') + "9\n", "");
    openDialogue("10.000000");
    answer(std::string(100, '1') + "\n", prompt(B_PROMPT, "2.666667"));
    answer("\n", prompt(R_PROMPT, "28.000000"));
    answer("\n", "");
    openDialogue("10.000000");
    answerAllEmpty("2.666667", "28.000000");
    EXPECT_EQ("answer too long, value unchanged\nanswer too long, value unchanged\nanswer too long, value unchanged\n",
              p().stderrText());
    EXPECT_TRUE(p().running());
}

TEST_P(Butterfly, EndOfInputDuringTheDialogueEndsWithStatusOne) {
    start(true);
    openDialogue("10.000000");
    answer("4\n", prompt(B_PROMPT, "2.666667"));
    p().closeStdin();
    auto status = p().waitForExit();
    ASSERT_TRUE(status.has_value()) << "butterfly kept running without input";
    EXPECT_EQ(exitedWith(1), *status);
    EXPECT_EQ("fgets failed\n", p().stderrText());
}

TEST_P(Butterfly, SpaceMakesOneStepWhileStopped) {
    start(true);
    stopAndReset();
    for (int steps = 1; steps <= 4; ++steps)
        stepAndExpect(VIEW, steps);
    // G runs again: the trail grows past the fourth point.
    Image before = grab();
    desk.typeKey("g");
    EXPECT_TRUE(waitUntil([&] { return differingPixels(before, grab()) > 0; }));
    EXPECT_FALSE(redBoxMatches(grab(), VIEW, 4));
}

TEST_P(Butterfly, ViewKeysTurnAndScaleAndAResizeUndoesThem) {
    start(true);
    stopAndReset();
    for (int steps = 1; steps <= 4; ++steps)
        stepAndExpect(VIEW, steps);

    Mat view = VIEW;
    struct Case {
        const char* key;
        int presses;
        Mat each;
    } cases[] = {
        {"Page_Down", 1, scaling(0.8)},
        {"Right", 3, rotationZ(-5)},
        {"Up", 2, rotationY(5)},
        {"Page_Up", 2, scaling(1.25)},
        {"Left", 1, rotationZ(5)},
        {"Down", 1, rotationY(-5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (int i = 0; i < c.presses; ++i) {
            desk.typeKey(c.key);
            view = multiply(view, c.each);
        }
        expectPicture(view, 4);
    }

    // A new size, asked for from outside, gives a new projection and
    // forgets every turn and scaling.
    if (headless())
        return;
    ASSERT_TRUE(window_->resizeFromOutside(500, 400));
    ASSERT_TRUE(waitUntil([&] {
        Rect r = window_->geometry();
        return r.width == 500 && r.height == 400;
    }));
    expectPicture(VIEW, 4);
}

TEST_P(Butterfly, RunsFromTheStartAndEscapeEndsIt) {
    start(true);
    // The first frames may show the axes alone: wait for the green trail,
    // then for it to move on.
    auto green = [](Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; };
    Image first;
    EXPECT_TRUE(waitUntil([&] {
        first = grab();
        return first.boundingBox(green).has_value();
    })) << "no green trail";
    EXPECT_TRUE(waitUntil([&] { return differingPixels(first, grab()) > 0; })) << "the trails never moved";
    desk.typeKey("Escape");
    auto status = p().waitForExit();
    ASSERT_TRUE(status.has_value()) << "Escape did not end butterfly";
    EXPECT_EQ(exitedWith(0), *status);
    EXPECT_EQ("", p().stdoutText());
    EXPECT_EQ("", p().stderrText());
}

INSTANTIATE_TEST_SUITE_P(, Butterfly, allBackends(), backendCaseName);

}  // namespace
}  // namespace qw::test
