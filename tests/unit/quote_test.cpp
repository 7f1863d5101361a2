#include <gtest/gtest.h>

#include <string>

#include "core/quote.h"

namespace {

struct QuoteCase {
    std::string in;
    std::string out;
};

TEST(QuoteText, KeepsPrintableTextAndEscapesEverythingATerminalWouldActOn) {
    const QuoteCase cases[] = {
        {"plain words 1+2=3", "plain words 1+2=3"},
        {"back\\slash", "back\\\\slash"},
        {"line\nfeed\ttab\rcr", "line\\nfeed\\ttab\\rcr"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("nul\0cut", 7), "nul\\x00cut"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},  // C1 control introducer, as UTF-8
        {"\x9b" "31m", "\\x9b31m"},           // and as a single byte
        {"\xc0\xaf \xed\xa0\x80 \xe2\x82", "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"},  // overlong, surrogate, cut short
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(qw::quoteText(c.in), c.out) << c.out;
}

TEST(QuoteText, CutsLongTextAndMarksTheCut) {
    EXPECT_EQ(qw::quoteText(std::string(1000, 'w'), 10), "wwwwwwwwww...");
    EXPECT_EQ(qw::quoteText(std::string(10, 'w'), 10), "wwwwwwwwww");
    // A character split by the cut is escaped, never left half written.
    EXPECT_EQ(qw::quoteText("abc\xc3\xa9", 4), "abc\\xc3...");
}

}  // namespace
