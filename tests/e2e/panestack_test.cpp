// panestack: a top-level window with a left and a right subwindow, a nested
// one inside the right; keys typed over a window add to its string, pointer
// crossings are logged. Seen through the X tree, the pixels and stdout.
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace qw::test {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLight{179, 179, 179};  // 0.7 grey
constexpr Rgb kDark{102, 102, 102};   // 0.4 grey
constexpr Rgb kText{26, 26, 102};     // dark blue

// Bitmap text is drawn in its colour exactly; the tolerance stays clear of
// a compositor's dark grey desktop (sway's #404040).
bool isText(Rgb c) { return near(c, kText, 24); }

// The windows as panestack lays them out, each in its parent's coordinates.
const Rect kMain{40, 40, 640, 480}, kLeft{4, 240, 314, 236}, kRight{322, 240, 314, 236}, kNested{10, 128, 294, 98};

template <class Param>
class PanestackOf : public BackendTestOf<Param> {
protected:
    void SetUp() override {
        program_ = &this->run("panestack");
        auto w = desk.waitForWindow("Quillwin Sub Windows", kMain);
        ASSERT_TRUE(w.has_value());
        main_ = *w;
        left_ = main_->subwindow(kLeft);
        right_ = main_->subwindow(kRight);
        ASSERT_TRUE(left_ && right_) << "the subwindows stand where laid out";
        nested_ = right_->subwindow(kNested);
        ASSERT_TRUE(nested_) << "the nested subwindow stands where laid out";
        ASSERT_TRUE(main_->activate());
        // Every window drawn: its text shows.
        ASSERT_TRUE(waitUntil([&] {
            for (const Image& img : pictures())
                if (img.countIf(isText) == 0)
                    return false;
            return true;
        })) << "not every window shows its text";
    }
    using BackendTestOf<Param>::desk;
    using BackendTestOf<Param>::headless;

    // The part each window draws itself: main above the subwindows, the
    // right subwindow above the nested one. Under headless one screenshot
    // serves all four.
    std::vector<Image> pictures() {
        Image screen = desk.headless() ? desk.grabScreen() : Image{};
        auto part = [&](const ScreenWindow& w, Rect r) {
            if (!desk.headless())
                return w.grab().crop(r);
            Rect g = w.geometry();
            return screen.crop(Rect{g.x + r.x, g.y + r.y, r.width, r.height});
        };
        return {part(*main_, Rect{0, 0, 640, 240}), part(*left_, Rect{0, 0, 314, 236}),
                part(*right_, Rect{0, 0, 314, 128}), part(*nested_, Rect{0, 0, 294, 98})};
    }

    // Client area of `w` relative to `parent`'s.
    static Rect relative(const ScreenWindow& w, const ScreenWindow& parent) {
        Rect g = w.geometry(), p = parent.geometry();
        return Rect{g.x - p.x, g.y - p.y, g.width, g.height};
    }

    // Types `text` with the pointer over `window` and waits until its
    // picture (index in pictures()) has changed.
    void typeInto(const ScreenWindow& window, int picture, const std::string& text) {
        window.movePointer(20, 20);
        Image before = pictures()[picture];
        desk.typeText(text);
        ASSERT_TRUE(waitUntil([&] { return differingPixels(pictures()[picture], before) > 0; }))
            << "typing '" << text << "' did not change its window";
    }

    Program* program_ = nullptr;
    std::optional<ScreenWindow> main_, left_, right_, nested_;
};

using Panestack = PanestackOf<Backend>;

TEST_P(Panestack, WindowsNestAsLaidOut) {
    // (Where each window stands was found in SetUp.)
    if (!headless()) {
        // Where the compositor places top-levels, the size alone is the program's.
        const Rect g = main_->geometry();
        EXPECT_EQ(kMain, (desk.differences().placesTopLevels ? g : Rect{kMain.x, kMain.y, g.width, g.height}));
    }
    if (main_->x11()) {
        EXPECT_EQ(2u, main_->x11()->children().size());
        EXPECT_EQ(1u, right_->x11()->children().size());
        EXPECT_TRUE(left_->x11()->children().empty());
        EXPECT_TRUE(nested_->x11()->children().empty());
    }

    std::vector<Image> shots = pictures();
    const Rgb background[] = {kWhite, kLight, kLight, kDark};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(background[i], shots[i].dominant(Rect{0, 0, shots[i].width(), shots[i].height()}), 2));
        // Text only at column 3 and beyond: 3 cells of 9 pixels.
        auto box = shots[i].boundingBox(isText);
        ASSERT_TRUE(box.has_value());
        EXPECT_GE(box->x, 27);
        EXPECT_LE(box->x, 30);
    }
    // The main window has four lines from row 2 on; a subwindow two from row 1.
    auto mainBox = shots[0].boundingBox(isText), leftBox = shots[1].boundingBox(isText);
    EXPECT_GT(mainBox->y, leftBox->y + 15 - 3) << "rows are 15 pixels (the 9x15 line height)";
    EXPECT_GT(mainBox->height, 2 * leftBox->height);
}

TEST_P(Panestack, TypingChangesOnlyTheWindowUnderThePointer) {
    struct Case {
        const ScreenWindow* window;
        int picture;
        const char* text;
    };
    const Case cases[] = {{&*left_, 1, "abc"}, {&*nested_, 3, "xy"}, {&*main_, 0, "m"}, {&*right_, 2, "r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Image> before = pictures();
        ASSERT_NO_FATAL_FAILURE(typeInto(*c.window, c.picture, c.text));
        std::vector<Image> after = pictures();
        for (int i = 0; i < 4; ++i)
            if (i != c.picture) {
                EXPECT_EQ(0, differingPixels(before[i], after[i])) << "window " << i << " changed as well";
            }
    }
}

TEST_P(Panestack, TheSeventeenthKeyStartsTheStringAfresh) {
    // The left and right subwindows have the same size, so their "String:"
    // rows (below the "Window:" row) can be compared pixel for pixel.
    const Rect stringRow{0, 48, 314, 70};
    ASSERT_NO_FATAL_FAILURE(typeInto(*right_, 2, "z"));
    ASSERT_NO_FATAL_FAILURE(typeInto(*left_, 1, "abcdefghijklmnop"));
    Image sixteen = left_->grab().crop(stringRow);
    EXPECT_GT(differingPixels(sixteen, right_->grab().crop(stringRow)), 0);
    auto box = sixteen.boundingBox(isText);
    ASSERT_TRUE(box.has_value());
    EXPECT_GE(box->x + box->width, 27 + 24 * 9 - 9) << "all sixteen shown: 'String: ' and 16 cells";

    ASSERT_NO_FATAL_FAILURE(typeInto(*left_, 1, "z"));
    EXPECT_EQ(0, differingPixels(left_->grab().crop(stringRow), right_->grab().crop(stringRow)))
        << "the seventeenth key alone should be left";
}

TEST_P(Panestack, EntryAndExitAreLoggedInOrder) {
    main_->movePointer(100, 100);
    ASSERT_TRUE(waitUntil([&] {
        auto lines = program_->stdoutLines();
        return !lines.empty() && lines.back() == "Win: 1, state: 1";
    })) << program_->stdoutText();
    size_t mark = program_->stdoutSize();
    right_->movePointer(100, 50);
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Win: 3, state: 1"));
    nested_->movePointer(50, 50);
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Win: 4, state: 1"));
    main_->movePointer(100, 100);
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Win: 1, state: 1"));
    left_->movePointer(100, 100);
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Win: 2, state: 1"));
    desk.movePointer(1000, 900);  // off the window altogether
    ASSERT_TRUE(program_->waitForStdoutAfter(mark, "Win: 2, state: 0"));
    EXPECT_EQ("Win: 1, state: 0\nWin: 3, state: 1\nWin: 3, state: 0\nWin: 4, state: 1\nWin: 4, state: 0\n"
              "Win: 1, state: 1\nWin: 1, state: 0\nWin: 2, state: 1\nWin: 2, state: 0\n",
              program_->stdoutSince(mark));
}

INSTANTIATE_TEST_SUITE_P(, Panestack, allBackends(), backendCaseName);

// Resized from outside: by another client under X11, by the compositor
// under Wayland (headless has no one else to do it).
class PanestackResized : public Panestack {};

TEST_P(PanestackResized, AnEnlargedWindowIsDrawnWholeAndKeepsItsLayout) {
    std::vector<Image> before = pictures();
    ASSERT_TRUE(main_->resizeFromOutside(800, 600));
    ASSERT_TRUE(waitUntil([&] { return main_->geometry().width == 800 && main_->geometry().height == 600; }))
        << "not resized: " << main_->geometry();
    // Found again where laid out, should the window have moved as it grew.
    left_ = main_->subwindow(kLeft);
    right_ = main_->subwindow(kRight);
    ASSERT_TRUE(left_ && right_) << "the subwindows moved";
    nested_ = right_->subwindow(kNested);
    ASSERT_TRUE(nested_) << "the nested subwindow moved";
    // The new area is the clear colour, with nothing cut off or black.
    auto newArea = [&] {
        Image img = main_->grab();
        return img.count(kWhite, 2, Rect{640, 0, 160, 600}) + img.count(kWhite, 2, Rect{0, 480, 640, 120});
    };
    ASSERT_TRUE(waitUntil([&] { return newArea() == 160 * 600 + 640 * 120; }))
        << "the enlarged window is not drawn whole";
    // The text stays anchored to the top edge; the subwindows stay put.
    EXPECT_EQ(0, differingPixels(before[0], pictures()[0]));
    EXPECT_EQ(kLeft, relative(*left_, *main_));
    EXPECT_EQ(kRight, relative(*right_, *main_));
    EXPECT_EQ(kNested, relative(*nested_, *right_));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(0, differingPixels(before[i], pictures()[i])) << "subwindow " << i;
}

INSTANTIATE_TEST_SUITE_P(, PanestackResized, testing::Values(Backend::X11, Backend::Wayland), backendCaseName);

class PanestackEnd : public PanestackOf<std::tuple<Backend, const char*>> {};

TEST_P(PanestackEnd, EndsTheLoopWithStatusZeroAndNothingPrinted) {
    std::string how = std::get<1>(GetParam());
    main_->movePointer(100, 100);
    ASSERT_TRUE(program_->waitForStdout("Win: 1, state: 1"));
    if (how == "close")
        main_->close();
    else
        desk.typeKey(how);
    auto status = program_->waitForExit();
    ASSERT_TRUE(status.has_value()) << how << " did not end panestack";
    EXPECT_EQ(exitedWith(0), *status);
    for (const std::string& line : program_->stdoutLines())
        EXPECT_EQ(0u, line.rfind("Win: ", 0)) << "only entry lines: " << line;
    EXPECT_EQ("", program_->stderrText());
}

INSTANTIATE_TEST_SUITE_P(Keys, PanestackEnd,
                         testing::Combine(allBackends(), testing::Values("q", "Q", "Escape", "close")),
                         [](const testing::TestParamInfo<std::tuple<Backend, const char*>>& info) {
                             return std::string(std::get<1>(info.param)) + "_" + backendName(std::get<0>(info.param));
                         });

}  // namespace
}  // namespace qw::test
