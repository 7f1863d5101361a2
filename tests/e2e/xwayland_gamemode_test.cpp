// sampler's game mode on the X server of a Wayland desktop (Xwayland under
// the harness's sway): 800x600 is entered without a warning, reported, drawn
// at that size and scaled by Xwayland to the whole output, and the desktop's
// scale comes back on every way out. Other X clients always see the
// desktop's mode there, so the compositor's picture is what is checked.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>

using namespace qw::test;

namespace {

const Rgb kSky{0, 128, 255};

// The box around sampler's black text in the bottom `strip` rows of `img`.
std::optional<Rect> textBox(const Image& img, int strip) {
    Image bottom = img.crop(Rect{0, img.height() - strip, img.width(), strip});
    auto box = bottom.boundingBox([](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; });
    if (box) box->y += img.height() - strip;
    return box;
}

bool mostlySky(const Image& img) { return !img.empty() && img.count(kSky, 3) > img.width() * img.height() / 2; }

// The restore keeper the toolkit started for `parent`, if any.
std::optional<pid_t> keeperOf(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t ppid = 0;
        if (in >> pid >> comm >> state >> ppid && ppid == parent && comm == "(quillwin-keeper)")
            return pid_t(std::stoi(pid));
    }
    return std::nullopt;
}

class XwaylandGameMode : public ::testing::Test {
protected:
    Desktop desk{Backend::Xwayland};
    XServer& x = desk.x11();

    Program& start() {
        Program& p = desk.run("sampler");
        EXPECT_TRUE(p.waitForStdout("It furthermore has")) << p.stderrText();
        return p;
    }
    // The game window: Xwayland's full-screen window of the mode's size.
    std::optional<XWindow> gameWindow() {
        std::optional<XWindow> found;
        XWindow root(x.display(), DefaultRootWindow(x.display()));
        waitUntil([&] {
            for (const XWindow& w : root.children())
                if (w.viewable() && w.geometry() == Rect{0, 0, 800, 600}) found = w;
            return found.has_value();
        });
        return found;
    }
    bool waitScaledGameMode() {
        return waitUntil([&] { return mostlySky(desk.sway().grab()); });
    }
};

TEST_F(XwaylandGameMode, EntersWithoutWarningScalesToTheOutputAndEscapeBringsTheDesktopScaleBack) {
    Program& p = start();
    auto lines = p.stdoutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "current window is 800x600 at (0,0)");
    std::string err = p.stderrText();
    EXPECT_EQ(err.find("800x600"), std::string::npos) << err;
    EXPECT_NE(err.find("no video mode matches 640x480:37@300"), std::string::npos) << err;

    // Drawn at 800x600, shown at 1280x1024: the text at (20, 20) stands
    // 1.6 times as far from the left edge, as wide, and 1024/600 as tall.
    auto game = gameWindow();
    ASSERT_TRUE(game.has_value());
    // A frame on its way may be caught half drawn: each box is taken once
    // two pictures in a row agree on it.
    std::optional<Rect> drawn, shown, before;
    ASSERT_TRUE(waitUntil([&] {
        Image img = game->grab();
        before = drawn;
        drawn = mostlySky(img) ? textBox(img, 60) : std::nullopt;
        return drawn && before == drawn;
    })) << "the game window never drew its text";
    before.reset();
    ASSERT_TRUE(waitUntil([&] {
        Image screen = desk.sway().grab();
        before = shown;
        shown = mostlySky(screen) && screen.width() == 1280 ? textBox(screen, 100) : std::nullopt;
        return shown && before == shown;
    })) << "the output never showed the game window";
    const double sx = 1280.0 / 800, sy = 1024.0 / 600;
    EXPECT_NEAR(shown->x, drawn->x * sx, 3);
    EXPECT_NEAR(shown->width, drawn->width * sx, 4);
    EXPECT_NEAR(shown->y, drawn->y * sy, 3);
    EXPECT_NEAR(shown->height, drawn->height * sy, 4);

    // Escape through XTest on Xwayland's display: the ordinary windows come
    // back, drawn one to one.
    size_t mark = p.stdoutSize();
    desk.typeKey("Escape");
    ASSERT_TRUE(p.waitForStdoutAfter(mark, "leaving gamemode...\n"));
    auto second = desk.waitForWindow("I am not Velko.", Rect{});
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(game->waitGone() || !game->viewable());
    std::optional<Rect> own, onOutput;
    ASSERT_TRUE(waitUntil([&] {
        Image screen = desk.sway().grab();
        if (screen.empty() || mostlySky(screen)) return false;
        Rect place = second->geometry();
        own = textBox(second->grab(), 40);
        onOutput = textBox(screen.crop(place), 40);
        return own && onOutput && *own == *onOutput;
    })) << "the second window is not shown at the desktop's scale";
    EXPECT_TRUE(p.running());
}

// Closing the ordinary window, or SIGTERM: the program ends and the output
// shows the desktop again, the keeper having done its work.
TEST_F(XwaylandGameMode, CloseAndSigtermEndTheScaledGameMode) {
    for (bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "close");
        Program& p = start();
        ASSERT_TRUE(waitScaledGameMode());
        std::optional<pid_t> keeper = keeperOf(p.pid());
        ASSERT_TRUE(keeper.has_value()) << "no restore keeper";
        if (bySignal) {
            p.sendSignal(SIGTERM);
            EXPECT_EQ(p.waitForExit(), killedBy(SIGTERM));
        } else {
            // As the window manager's close: sway lists no window of the
            // program while the game window covers the output.
            auto first = x.findWindow("Hello world!", kDefaultTimeout);
            ASSERT_TRUE(first.has_value());
            first->sendDeleteWindow();
            EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
        }
        EXPECT_TRUE(waitUntil([&] { return kill(*keeper, 0) != 0; })) << "the keeper stayed";
        EXPECT_TRUE(waitUntil([&] {
            Image screen = desk.sway().grab();
            return !screen.empty() && screen.count(kSky, 3) == 0;
        })) << "the game window is still shown";
    }
}

}  // namespace
