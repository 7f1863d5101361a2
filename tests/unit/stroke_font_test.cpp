// Stroke fonts: the generated Hershey table, the metric calls and the layout
// that drawing feeds to GL.
#include <gtest/gtest.h>
#include <quillwin/quillwin.h>

#include <string>
#include <vector>

#include "fonts/stroke_font.h"
#include "warning_recorder.h"

namespace {

// The metric and layout calls take unsigned bytes, so \xe9 reaches them as 233 and not as a
// negative number.
const unsigned char* text(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// The figures are whole Hershey units scaled by 100/21: ascent 25 units = 119.05, descent 7 =
// 33.33, height 32 = 152.38, mono cell 22 = 104.76. The tolerance of 0.005 covers the rounding of
// these figures to two decimals.
TEST(StrokeFontMetrics, HeightAndMonoWidthComeOutOfTheData) {
    EXPECT_NEAR(qw::strokeRomanGlyphs.ascent, 119.05, 0.005);
    EXPECT_NEAR(qw::strokeRomanGlyphs.descent, 33.33, 0.005);
    for (void* font : {GLUT_STROKE_ROMAN, GLUT_STROKE_MONO_ROMAN})
        EXPECT_NEAR(glutStrokeHeight(font), 152.38, 0.005);
    for (int c = 32; c <= 127; ++c) {
        SCOPED_TRACE(c);
        ASSERT_NE(qw::strokeGlyph(*qw::strokeFontFromHandle(GLUT_STROKE_ROMAN), c), nullptr);
        EXPECT_NEAR(glutStrokeWidthf(GLUT_STROKE_MONO_ROMAN, c), 104.76, 0.005);
        EXPECT_EQ(glutStrokeWidth(GLUT_STROKE_MONO_ROMAN, c), 105);
    }
}

// The integer calls round the scaled width rather than cut it: 'A' is 18 units, 1800/21 = 85.71,
// which gives 86, while 'I' is 8 units, 38.10, which gives 38.
TEST(StrokeFontMetrics, ProportionalWidthsAndLengthsRoundToNearest) {
    const struct {
        int character;
        float width;  // right bound less left bound, in Hershey units times 100/21
        int rounded;
    } glyphs[] = {{' ', 76.19f, 76}, {'A', 85.71f, 86}, {'I', 38.10f, 38}, {'W', 114.29f, 114},
                  {'i', 38.10f, 38}, {'m', 142.86f, 143}, {'0', 95.24f, 95}};
    for (const auto& g : glyphs) {
        SCOPED_TRACE(std::string(1, char(g.character)));
        EXPECT_NEAR(glutStrokeWidthf(GLUT_STROKE_ROMAN, g.character), g.width, 0.005);
        EXPECT_EQ(glutStrokeWidth(GLUT_STROKE_ROMAN, g.character), g.rounded);
    }
    const struct {
        const char* text;
        float length;  // the widest line
        int rounded;
    } strings[] = {{"", 0, 0},           {"II", 76.19f, 76},       {"AI\nW", 123.81f, 124},
                   {"W\nAI\n", 123.81f, 124}, {"A\x01\x7f", 152.38f, 152}, {"A\xe9", 85.71f, 86}};
    // "AI\nW" has lines of 26 and 24 units, so the first decides with 123.81. A trailing newline
    // adds just an empty line. \x01 and \xe9 add nothing, but \x7f has a glyph 14 units wide:
    // 85.71 + 66.67 = 152.38.
    for (const auto& s : strings) {
        SCOPED_TRACE(s.text);
        EXPECT_NEAR(glutStrokeLengthf(GLUT_STROKE_ROMAN, text(s.text)), s.length, 0.005);
        EXPECT_EQ(glutStrokeLength(GLUT_STROKE_ROMAN, text(s.text)), s.rounded);
    }
    EXPECT_NEAR(glutStrokeLengthf(GLUT_STROKE_MONO_ROMAN, text("Wi\nA")), 2 * 104.76, 0.01);
}

TEST(StrokeFontMetrics, CharactersOutsideTheFontHaveNoGlyphAndNoWidth) {
    // These sit just outside 32..127 on both sides, with the newline, the byte limits, a negative
    // and a huge value among them. A lookup that indexed the table before checking the range would
    // read out of bounds.
    for (int c : {-1, 0, 10, 31, 128, 233, 255, 256, 1 << 20}) {
        SCOPED_TRACE(c);
        for (void* font : {GLUT_STROKE_ROMAN, GLUT_STROKE_MONO_ROMAN}) {
            EXPECT_EQ(qw::strokeGlyph(*qw::strokeFontFromHandle(font), c), nullptr);
            EXPECT_EQ(glutStrokeWidthf(font, c), 0.0f);
            EXPECT_EQ(glutStrokeWidth(font, c), 0);
        }
    }
}

TEST(StrokeFontMetrics, UnknownHandlesAndNullStringsAreReportedAndYieldNothing) {
    WarningRecorder recorder;
    void* bogus = reinterpret_cast<void*>(0x1234);
    // Each failing call adds one warning, and the list below relies on this call order. The zero
    // returned is also the length of an empty string, so the warning is what tells the two apart.
    EXPECT_EQ(glutStrokeWidth(bogus, 'a'), 0);
    EXPECT_EQ(glutStrokeWidthf(bogus, 'a'), 0.0f);
    EXPECT_EQ(glutStrokeLength(bogus, text("abc")), 0);
    EXPECT_EQ(glutStrokeLengthf(bogus, text("abc")), 0.0f);
    EXPECT_EQ(glutStrokeHeight(GLUT_BITMAP_9_BY_15), 0.0f);  // a bitmap font is no stroke font
    EXPECT_EQ(glutStrokeLength(GLUT_STROKE_ROMAN, nullptr), 0);
    const char* expected[] = {
        "glutStrokeWidth: unknown font 0x1234",  "glutStrokeWidthf: unknown font 0x1234",
        "glutStrokeLength: unknown font 0x1234", "glutStrokeLengthf: unknown font 0x1234",
        "glutStrokeHeight: unknown font 0x2",    "glutStrokeLength: null string"};
    // Stops the test if the count is off, since the loop below indexes six entries.
    ASSERT_EQ(recorder.warnings().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(recorder.warnings()[i], expected[i]);
}

// Where layout puts the stem of 'I' (x 4 Hershey units from its left bound,
// from the baseline up to y 100) for each character of a string.
TEST(StrokeFontLayout, GlyphsAdvanceCentreInMonoCellsAndNewlinesReturn) {
    // An 'I' is 8 units wide with its stem in the middle. In a mono cell of 22 units it shifts
    // right by (22 - 8) / 2 = 7 units, so the stem lands at 11 units = 52.38, the middle of the
    // cell.
    const float unit = 100.0f / 21, stem = 4 * unit, widthI = 8 * unit, line = 152.38f;
    const struct {
        const char* label;
        void* font;
        const char* text;
        std::vector<qw::StrokePoint> stems;  // bottom of each 'I' stem
        qw::StrokePoint pen;                 // where the pen ends
    } cases[] = {
        {"proportional", GLUT_STROKE_ROMAN, "II", {{stem, 0}, {widthI + stem, 0}}, {2 * widthI, 0}},
        {"newline", GLUT_STROKE_ROMAN, "II\nI", {{stem, 0}, {widthI + stem, 0}, {stem, -line}}, {widthI, -line}},
        {"skipped", GLUT_STROKE_ROMAN, "\x01I\xffI", {{stem, 0}, {widthI + stem, 0}}, {2 * widthI, 0}},
        {"mono", GLUT_STROKE_MONO_ROMAN, "I\nII",
         {{52.38f, 0}, {52.38f, -line}, {104.76f + 52.38f, -line}}, {2 * 104.76f, -line}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qw::StrokeRun run;
        float x = 10, y = 0;  // a start of 10: the newline goes back to the line's start
        const std::string s = c.text;
        // x and y go in as the pen position and come back moved, while the separate 10 is the line
        // start a newline returns to. For "II\nI" the pen ends at 10 + 38.10, one line height down
        // at -152.38.
        qw::layoutStrokeText(*qw::strokeFontFromHandle(c.font), text(c.text), s.size(), 10, x, y, run);
        EXPECT_NEAR(x - 10, c.pen.x, 0.01);
        EXPECT_NEAR(y, c.pen.y, 0.01);
        // 'I' is one two-point stroke from the cap height down to the baseline.
        ASSERT_EQ(run.strips, std::vector<int>(c.stems.size(), 2));
        for (size_t i = 0; i < c.stems.size(); ++i) {
            // The points of all strips lie in one flat array, two for each stem here, so stem i
            // starts at 2 * i with its top point first.
            const qw::StrokePoint top = run.points[2 * i], bottom = run.points[2 * i + 1];
            EXPECT_NEAR(bottom.x - 10, c.stems[i].x, 0.01) << i;
            EXPECT_NEAR(bottom.y, c.stems[i].y, 0.01) << i;
            EXPECT_NEAR(top.x, bottom.x, 0.001) << i;
            EXPECT_NEAR(top.y - bottom.y, 100.0f, 0.01) << i;
        }
    }
}

}  // namespace
