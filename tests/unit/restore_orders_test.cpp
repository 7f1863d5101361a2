/*
 * Sends display and repeat settings through their one-line text form and back. Lines built by
 * setupOrder and repeatOrder go to applyRestoreOrder, which parses one line into a RestoreOrders
 * holding an optional setup and an optional flag. The "none" orders empty those fields again.
 * Malformed lines go to the same parser and must leave a filled RestoreOrders as it was.
 */
#include <gtest/gtest.h>

#include "core/restore_orders.h"

namespace {

using qw::applyRestoreOrder;
using qw::DisplaySetup;
using qw::RestoreOrders;

// The negative x exercises the sign, and widths differ from heights so that a swap between them
// would show.
DisplaySetup sample() {
    DisplaySetup d;
    d.crtc = 0x3f;
    d.mode = 0x21;
    d.x = -20;
    d.y = 1024;
    d.rotation = 2;
    d.outputs = {0x41, 0x42};
    d.screenWidth = 1280;
    d.screenHeight = 1024;
    d.screenWidthMM = 339;
    d.screenHeightMM = 271;
    return d;
}

TEST(RestoreOrders, WhatTheProgramWritesIsWhatTheKeeperReads) {
    RestoreOrders orders;
    std::string line = qw::setupOrder(sample());
    ASSERT_EQ(line.back(), '\n');
    // The written line ends with a newline, which is cut off here because the parser is given the
    // line without it.
    ASSERT_TRUE(applyRestoreOrder(line.substr(0, line.size() - 1), orders)) << line;
    ASSERT_TRUE(orders.setup);
    const DisplaySetup& d = *orders.setup;
    EXPECT_EQ(d.crtc, 0x3fu);
    EXPECT_EQ(d.mode, 0x21u);
    EXPECT_EQ(d.x, -20);
    EXPECT_EQ(d.y, 1024);
    EXPECT_EQ(d.rotation, 2);
    EXPECT_EQ(d.outputs, (std::vector<unsigned long>{0x41, 0x42}));
    EXPECT_EQ(d.screenWidth, 1280);
    EXPECT_EQ(d.screenHeight, 1024);
    EXPECT_EQ(d.screenWidthMM, 339);
    EXPECT_EQ(d.screenHeightMM, 271);

    for (std::optional<bool> on : {std::optional<bool>(true), std::optional<bool>(false)}) {
        line = qw::repeatOrder(on);
        ASSERT_TRUE(applyRestoreOrder(line.substr(0, line.size() - 1), orders)) << line;
        EXPECT_EQ(orders.repeatOn, on);
    }
    EXPECT_TRUE(applyRestoreOrder("mode none", orders));
    EXPECT_TRUE(applyRestoreOrder("repeat none", orders));
    EXPECT_TRUE(orders.empty());
}

TEST(RestoreOrders, MalformedLinesChangeNothing) {
    // The count says 65 and 65 outputs follow, so the refusal has to come from a limit on outputs,
    // not from a mismatch.
    const std::string tooMany = "mode 1 2 0 0 1 0 0 0 0 65" + [] {
        std::string s;
        for (int i = 0; i < 65; ++i)
            s += " 7";
        return s;
    }();
    const char* const lines[] = {
        "",
        "mode",
        "mode 1 2 0 0 1 0 0 0 0 2 5",        // fewer outputs than said
        "mode 1 2 0 0 1 0 0 0 0 1 5 6",      // more
        "mode 0 2 0 0 1 0 0 0 0 0",          // no CRTC
        "mode 1 2 0 0 0 0 0 0 0 0",          // no rotation
        "mode 1 2 0 0 64 0 0 0 0 0",         // rotation bits past reflect-y
        "mode 1 2 40000 0 1 0 0 0 0 0",      // off X's coordinates
        "mode 1 2 0 0 1 -1 0 0 0 0",         // negative screen size
        "mode 536870912 2 0 0 1 0 0 0 0 0",  // past 29-bit ids
        "mode 1 2 0 0 1 0 0 0 0 1 0",        // output 0
        "mode 1 0x2 0 0 1 0 0 0 0 0",
        "mode 1 2 0 0 1 0 0 0 0 0 extra",
        "mode 99999999999999999999 2 0 0 1 0 0 0 0 0",
        "repeat",
        "repeat maybe",
        "repeat on off",
        "exit",
    };
    std::vector<std::string> cases(std::begin(lines), std::end(lines));
    cases.push_back(tooMany);
    // Nine characters plus the maximum is too long, although the order at the start is a good one.
    cases.push_back("repeat on" + std::string(qw::kMaxRestoreOrderLength, ' '));
    for (const std::string& line : cases) {
        SCOPED_TRACE(line);
        RestoreOrders orders;
        // Both fields start filled, so a parser that cleared or half wrote them before refusing
        // would be caught.
        orders.setup = sample();
        orders.repeatOn = false;
        EXPECT_FALSE(applyRestoreOrder(line, orders));
        ASSERT_TRUE(orders.setup);
        EXPECT_EQ(orders.setup->crtc, sample().crtc);
        EXPECT_EQ(orders.repeatOn, false);
    }
}

}  // namespace
