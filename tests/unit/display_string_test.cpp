/*
 * Checks how a display string, a list of words with optional comparisons, becomes a pixel format
 * request of mode bits and minimum sizes. Words that cannot be read add to the caller's warnings
 * vector while the rest of the string still takes effect. The last test reaches the same request
 * type from a plain mode mask.
 */
#include <gtest/gtest.h>

#include <quillwin/quillwin.h>

#include "core/display_string.h"

namespace {

TEST(DisplayString, CriteriaSetModeBitsAndMinimums) {
    std::vector<std::string> warnings;
    qw::PixelFormatRequest f = qw::parseDisplayString("stencil~2 rgb double depth>=16 samples", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(f.mode, unsigned(GLUT_STENCIL | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE));
    EXPECT_EQ(f.minStencilBits, 2);
    EXPECT_EQ(f.minDepthBits, 16);
    // A bare "samples" asks for 4.
    EXPECT_EQ(f.samples, 4);
    EXPECT_EQ(f.minAlphaBits, 0);
}

TEST(DisplayString, ComparisonsGiveTheSmallestAcceptableValue) {
    std::vector<std::string> warnings;
    // Sizes are whole bits, so "more than 16" starts at 17.
    EXPECT_EQ(qw::parseDisplayString("depth>16", warnings).minDepthBits, 17);
    EXPECT_EQ(qw::parseDisplayString("depth=24", warnings).minDepthBits, 24);
    EXPECT_EQ(qw::parseDisplayString("depth", warnings).minDepthBits, 12);
    EXPECT_EQ(qw::parseDisplayString("rgba>=8", warnings).minAlphaBits, 8);
    // The later word wins: "single" takes back the double-buffer bit.
    EXPECT_EQ(qw::parseDisplayString("double single", warnings).mode & GLUT_DOUBLE, 0u);
    EXPECT_TRUE(warnings.empty());
}

TEST(DisplayString, UnknownOrMalformedWordsAreReportedAndSkipped) {
    std::vector<std::string> warnings;
    qw::PixelFormatRequest f = qw::parseDisplayString("double sparkles depth>=x stencil=", warnings);
    // The rejected depth and stencil words must not leave their mode bits behind.
    EXPECT_EQ(f.mode, unsigned(GLUT_DOUBLE));
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("sparkles"), std::string::npos);
}

TEST(DisplayString, WarningsQuoteTheWordAndStopAfterTwenty) {
    std::vector<std::string> warnings;
    qw::parseDisplayString("\x1b]0;x\x07 depth>=\x1b[2J", warnings);
    ASSERT_EQ(warnings.size(), 2u);
    // Control bytes are written out as hex escapes, so a warning printed to a terminal cannot send
    // it commands.
    EXPECT_EQ(warnings[0], "display string: cannot read '\\x1b]0;x\\x07'");
    EXPECT_EQ(warnings[1], "display string: cannot read 'depth>=\\x1b[2J'");
    std::string junk;
    for (int i = 0; i < 1000; ++i)
        junk += "junk" + std::to_string(i) + " ";
    warnings.clear();
    qw::parseDisplayString(junk + "double", warnings);
    // Twenty warnings, for junk0 to junk19, plus one closing notice, however many bad words
    // follow.
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_EQ(warnings[19], "display string: cannot read 'junk19'");
    EXPECT_EQ(warnings[20], "display string: further problems in it are not reported");
}

TEST(DisplayString, ModeBitsMapToMinimums) {
    qw::PixelFormatRequest f = qw::formatFromMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    // GLUT_RGB is 0, so the mask is GLUT_DOUBLE (2) plus GLUT_DEPTH (16).
    EXPECT_EQ(f.mode, 18u);
    EXPECT_GT(f.minDepthBits, 0);
    EXPECT_EQ(f.minStencilBits, 0);
    EXPECT_EQ(f.samples, 0);
}

}  // namespace
