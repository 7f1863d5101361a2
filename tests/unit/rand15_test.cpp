#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "rand15.h"

namespace {

std::vector<int> draw(int n)
{
    std::vector<int> values;
    for (int i = 0; i < n; i++)
        values.push_back(rand15());
    return values;
}

TEST(Rand15, UnseededSequenceStartsFromStateOne)
{
    // Other tests in this binary move the generator, so the unseeded state is
    // checked in a freshly started copy of the process. The expected draws
    // were worked out from the recurrence outside this code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int v : draw(10))
                fprintf(stderr, "%d ", v);
            exit(0);
        },
        testing::ExitedWithCode(0), "^346 130 10982 1090 11656 7117 17595 6415 22948 31126 $");
}

struct SeedCase {
    unsigned int seed;
    std::vector<int> first;
};

TEST(Rand15, SeedSetsStateAndDiscardsOneDraw)
{
    const SeedCase cases[] = {
        // seed 1 is the start state, so its discarded draw is 346
        {1u, {130, 10982, 1090, 11656, 7117}},
        // seed 0 advances to state 1 with the discarded draw
        {0u, {346, 130, 10982, 1090, 11656}},
        {12345u, {24996, 10921, 23577, 19316, 10386}},
        {4294967295u, {561, 22046, 20874, 23292, 16195}},
    };
    for (const SeedCase &c : cases) {
        srand15(c.seed);
        EXPECT_EQ(draw(5), c.first) << "seed " << c.seed;
    }
}

TEST(Rand15, ReseedingRepeatsTheSequence)
{
    srand15(777u);
    std::vector<int> first = draw(1000);
    srand15(777u);
    EXPECT_EQ(draw(1000), first);
}

TEST(Rand15, DrawsCoverExactlyFifteenBits)
{
    srand15(42u);
    int lowest = RAND15_MAX, highest = 0;
    for (int i = 0; i < 200000; i++) {
        int v = rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, 32767 - 16);
}

}  // namespace
