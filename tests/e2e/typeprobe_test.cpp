// typeprobe: the two text lines as keys go down and up. The text is checked
// through its pixels against the program's own earlier pictures: a line that
// only grows keeps its first part pixel for pixel, and a released key brings
// the bare line back exactly.
#include <optional>
#include <string>

#include "harness.h"

namespace qw::test {
namespace {

bool isWhite(Rgb c) { return c.r > 128 && c.g > 128 && c.b > 128; }

// The band of one text line: line 1 has its baseline at two thirds of the
// height from the bottom, line 2 at one third. Glyphs reach up to ~18 pixels
// above the baseline and a few below.
Rect band(const Image& img, int line) {
    int baselineFromBottom = line == 1 ? 2 * img.height() / 3 : img.height() / 3;
    int baselineRow = img.height() - 1 - baselineFromBottom;
    return Rect{0, baselineRow - 22, img.width(), 29};
}

Image lineImage(const Image& img, int line) { return img.crop(band(img, line)); }

// Right end of the text in a line image (0 when the line is empty).
int textEnd(const Image& line) {
    auto box = line.boundingBox(isWhite);
    return box ? box->x + box->width : 0;
}

// The part of a line image up to the end of its text.
Rect prefixOf(const Image& line) { return Rect{0, 0, textEnd(line), line.height()}; }

class Typeprobe : public BackendTest {
protected:
    void SetUp() override {
        program_ = &run("typeprobe");
        auto w = desk.waitForWindow("Keyboard demo", unplaced(400, 200));
        ASSERT_TRUE(w.has_value()) << "no typeprobe window";
        window_ = *w;
        ASSERT_TRUE(window_->activate());
        ASSERT_TRUE(waitUntil([&] {
            Image img = window_->grab();
            return textEnd(lineImage(img, 1)) > 0 && textEnd(lineImage(img, 2)) > 0;
        })) << "the two lines never showed";
        bare_ = window_->grab();
    }

    // Waits until line `line` differs from how it looked in `before`; returns that line.
    Image waitForLineChange(int line, const Image& before) {
        Image now;
        bool ok = waitUntil([&] {
            now = lineImage(window_->grab(), line);
            return differingPixels(now, before) > 0;
        });
        EXPECT_TRUE(ok) << "line " << line << " never changed";
        return now;
    }
    Image waitForLine(int line, const Image& expected) {
        Image now;
        bool ok = waitUntil([&] {
            now = lineImage(window_->grab(), line);
            return differingPixels(now, expected) == 0;
        });
        EXPECT_TRUE(ok) << "line " << line << " never showed the expected text";
        return now;
    }
    Image bareLine(int line) const { return lineImage(bare_, line); }

    // Presses `key` with the modifiers held, takes the first line as shown
    // while the key is down, and lets everything go again.
    Image keyLine(const std::string& key, std::initializer_list<const char*> modifiers) {
        for (const char* m : modifiers)
            desk.keyDown(m);
        desk.keyDown(key);
        Image shown = waitForLineChange(1, bareLine(1));
        desk.keyUp(key);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            desk.keyUp(*it);
        waitForLine(1, bareLine(1));
        waitForLine(2, bareLine(2));
        return shown;
    }

    Program* program_ = nullptr;
    std::optional<ScreenWindow> window_;
    Image bare_;
};

// Keys held down one by one, all on one keyboard (under Wayland the
// harness's virtual one), and let go in any order.
class TypeprobeHeldKeys : public Typeprobe {};

TEST_P(Typeprobe, BareLinesStartAtAThirdOfTheWidth) {
    for (int line : {1, 2}) {
        SCOPED_TRACE(line);
        auto box = bareLine(line).boundingBox(isWhite);
        ASSERT_TRUE(box.has_value());
        EXPECT_NEAR(bare_.width() / 3, box->x, 2);
        EXPECT_GT(box->height, 8);
    }
    EXPECT_LT(textEnd(bareLine(1)), textEnd(bareLine(2)));  // "Key:" is shorter than "Special key: "
    // Nothing is drawn outside the two lines.
    int outside = bare_.countIf(isWhite) - bareLine(1).countIf(isWhite) - bareLine(2).countIf(isWhite);
    EXPECT_EQ(0, outside);
}

TEST_P(TypeprobeHeldKeys, CharacterKeyWithModifiersAndItsRelease) {
    // Shift: the first line grows by the character and the modifier word;
    // the Shift key itself shows on the second line while it is held.
    desk.keyDown("Shift_L");
    Image shiftName = waitForLineChange(2, bareLine(2));
    desk.keyDown("a");
    Image shifted = waitForLineChange(1, bareLine(1));
    desk.keyUp("a");
    waitForLine(1, bareLine(1));  // a release clears the key part at once
    desk.keyUp("Shift_L");
    waitForLine(2, bareLine(2));
    EXPECT_GT(textEnd(shiftName), textEnd(bareLine(2)));

    Image plain = keyLine("a", {});
    Image alt = keyLine("a", {"Alt_L"});
    Image ctrl = keyLine("a", {"Control_L"});
    Image ctrlAlt = keyLine("a", {"Control_L", "Alt_L"});

    EXPECT_GT(textEnd(plain), textEnd(bareLine(1)));
    // "Key: 'A'  shift" is well longer than "Key: 'a'".
    EXPECT_GT(textEnd(shifted), textEnd(plain) + 20);
    // A modifier word is appended to the key part: "Key: 'a'" stays as it was.
    EXPECT_EQ(0, differingPixels(plain.crop(prefixOf(plain)), alt.crop(prefixOf(plain))));
    // Ctrl comes before alt: the ctrl line is the start of the ctrl+alt line,
    // which is longer by exactly the width of the alt word.
    EXPECT_EQ(0, differingPixels(ctrl.crop(prefixOf(ctrl)), ctrlAlt.crop(prefixOf(ctrl))));
    EXPECT_NEAR(textEnd(alt) - textEnd(plain), textEnd(ctrlAlt) - textEnd(ctrl), 1);
}

TEST_P(TypeprobeHeldKeys, SpecialKeysShowTheirNamesWithoutModifiers) {
    desk.keyDown("F10");
    Image f10 = waitForLineChange(2, bareLine(2));
    EXPECT_EQ(0, differingPixels(lineImage(window_->grab(), 1), bareLine(1))) << "a special key changed line 1";
    desk.keyDown("Page_Down");  // the last special key pressed is shown
    Image pageDown = waitForLineChange(2, f10);
    desk.keyUp("F10");     // releasing any special key clears the special part
    waitForLine(2, bareLine(2));
    desk.keyUp("Page_Down");
    EXPECT_GT(textEnd(f10), textEnd(bareLine(2)));
    EXPECT_GT(textEnd(pageDown), textEnd(f10) + 20);  // "page down" is far wider than "F10"
    // The name is appended: "Special key: " stays as it was.
    EXPECT_EQ(0, differingPixels(bareLine(2).crop(prefixOf(bareLine(2))), f10.crop(prefixOf(bareLine(2)))));

    // With Shift held, F10 shows the same name: no modifier words on this line.
    desk.keyDown("Shift_L");
    waitForLineChange(2, bareLine(2));
    desk.keyDown("F10");
    Image shiftedF10 = waitForLine(2, f10);
    EXPECT_EQ(0, differingPixels(shiftedF10, f10));
    desk.keyUp("F10");
    desk.keyUp("Shift_L");
    waitForLine(2, bareLine(2));

    // A special key leaves the modifiers of the character key alone: with
    // Ctrl+a held, then Ctrl let go and F10 pressed, line 1 still shows ctrl.
    desk.keyDown("Control_L");
    desk.keyDown("a");
    Image ctrlLine = waitForLineChange(1, bareLine(1));
    desk.keyUp("Control_L");
    waitForLine(2, bareLine(2));
    desk.keyDown("F10");
    waitForLine(2, f10);
    EXPECT_EQ(0, differingPixels(lineImage(window_->grab(), 1), ctrlLine));
    desk.keyUp("F10");
    desk.keyUp("a");
    waitForLine(1, bareLine(1));
}

TEST_P(Typeprobe, EscapeEndsWithStatusZero) {
    desk.typeKey("Escape");
    auto status = program_->waitForExit();
    ASSERT_TRUE(status.has_value()) << "Escape did not end typeprobe";
    EXPECT_EQ(exitedWith(0), *status);
    EXPECT_EQ("", program_->stdoutText());
    EXPECT_EQ("", program_->stderrText());
}

}  // namespace
INSTANTIATE_TEST_SUITE_P(, Typeprobe, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, TypeprobeHeldKeys, allBackends(), backendCaseName);

}  // namespace qw::test
