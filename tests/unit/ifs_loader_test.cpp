#include <gtest/gtest.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ifs_loader.h"

namespace {

// Writes IFS files into a private temporary folder and gives every test a
// loader in its start-up state.
class IfsLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ifs_loader_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        free(maps);
        maps = nullptr;
        map_count = 0;
        memset(ifs_title, 0, sizeof ifs_title);
    }

    void TearDown() override
    {
        for (const std::string &p : files_)
            unlink(p.c_str());
        rmdir(dir_.c_str());
    }

    std::string writeFile(const std::string &content)
    {
        std::string path = dir_ + "/sys" + std::to_string(files_.size()) + ".dat";
        FILE *f = fopen(path.c_str(), "w");
        if (f == nullptr) {
            ADD_FAILURE() << "cannot write " << path;
            return path;
        }
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
        files_.push_back(path);
        return path;
    }

    // A well-formed file with the given title line, count line and map lines.
    std::string writeSystem(const std::string &title, const std::string &count, const std::vector<std::string> &lines)
    {
        std::string text = "comment one\ncomment two\n" + title + "\nheading\n" + count + "\nmaps:\n";
        for (const std::string &l : lines)
            text += l + "\n";
        return writeFile(text);
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(IfsLoaderTest, MissingFileGivesKochCurve)
{
    std::string path = dir_ + "/no-such.dat";
    testing::internal::CaptureStdout();
    loadIfsFile(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR opening file <" + path + ">\n");

    EXPECT_STREQ(ifs_title, "Koch Snowflake");
    ASSERT_EQ(map_count, 4);
    const double s3 = 0.28867513459481287;  // sin(pi/3) / 3
    const double want[4][6] = {
        {1.0 / 3, 0, 0, 1.0 / 3, 0, 0},
        {1.0 / 6, -s3, s3, 1.0 / 6, 1.0 / 3, 0},
        {1.0 / 6, s3, -s3, 1.0 / 6, 0.5, s3},
        {1.0 / 3, 0, 0, 1.0 / 3, 2.0 / 3, 0},
    };
    for (int i = 0; i < 4; i++) {
        const IfsMap &m = maps[i];
        const double got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
        for (int k = 0; k < 6; k++)
            EXPECT_NEAR(got[k], want[i][k], 1e-15) << "map " << i << " field " << k;
    }

    // Fixed points: the ends and the two kinks of the first Koch step.
    const double fixed[4][2] = {{0, 0}, {0.357143, 0.123718}, {0.642857, 0.123718}, {1, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(maps[i].fixed_x, fixed[i][0], 5e-7) << "map " << i;
        EXPECT_NEAR(maps[i].fixed_y, fixed[i][1], 5e-7) << "map " << i;
    }

    // The images of the unit segment join up from (0, 0) to (1, 0).
    double x = 0, y = 0;
    for (int i = 0; i < 4; i++) {
        const IfsMap &m = maps[i];
        EXPECT_NEAR(m.e, x, 1e-15) << "start of segment " << i;
        EXPECT_NEAR(m.f, y, 1e-15) << "start of segment " << i;
        x = m.a + m.e;
        y = m.c + m.f;
    }
    EXPECT_NEAR(x, 1.0, 1e-15);
    EXPECT_NEAR(y, 0.0, 1e-15);
}

struct TitleCase {
    std::string line;
    std::string title;
};

TEST_F(IfsLoaderTest, APathIsRepeatedQuoted)
{
    // A path is outside input: a terminal must not act on what it holds.
    std::string path = dir_ + "/\x1b]0;owned\x07.dat";
    testing::internal::CaptureStdout();
    loadIfsFile(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR opening file <" + dir_ + "/\\x1b]0;owned\\x07.dat>\n");
}

TEST_F(IfsLoaderTest, TitleIsTheLeadingRunOfTitleCharacters)
{
    const std::string all_symbols = "AZaz09 !@#$%^&*()+=/\\_-\"";
    const std::string long_run(150, 'T');
    const TitleCase cases[] = {
        {"Dragon's tail", "Dragon"},
        {"\tTabbed", ""},
        {"", ""},
        {"  (a+b)=c", "  (a+b)=c"},
        {all_symbols, all_symbols},
        {"Fern, by Barnsley", "Fern"},
        {"Sierpinski v1.2", "Sierpinski v1"},
        {"Tree: binary", "Tree"},
        {"x~y", "x"},
        {"[bracketed]", ""},
        // cut to fit the 100-byte title
        {long_run, long_run.substr(0, 99)},
    };
    for (const TitleCase &c : cases) {
        memset(ifs_title, 0, sizeof ifs_title);
        loadIfsFile(writeSystem(c.line, "1", {"0.5 0 0 0.5 0 0"}).c_str());
        EXPECT_EQ(std::string(ifs_title), c.title) << "line 3: " << c.line;
    }
}

TEST_F(IfsLoaderTest, UnscannableTitleKeepsPreviousTitle)
{
    strcpy(ifs_title, "Earlier");
    loadIfsFile(writeSystem("\tTabbed", "1", {"0.5 0 0 0.5 0 0"}).c_str());
    EXPECT_STREQ(ifs_title, "Earlier");
}

struct MapCase {
    const char *line;
    double a, b, c, d, e, f;
    double fixed_x, fixed_y;
};

TEST_F(IfsLoaderTest, ReadsCountMapsAndFixedPoints)
{
    const MapCase cases[] = {
        // text after the sixth number is ignored; P = A P + (1, 2) at (2, 4)
        {"0.5 0 0 0.5 1 2 trailing words 99", 0.5, 0, 0, 0.5, 1, 2, 2, 4},
        // any form %lf takes, any white space; I - A has det 0.125, P = (12, 12)
        {"  -2.5E-1\t1e0   .5\t0x1p-1 +3 -0", -0.25, 1, 0.5, 0.5, 3, 0, 12, 12},
        // numbers missing from a short line read as 0
        {"0.25 0.125", 0.25, 0.125, 0, 0, 0, 0, 0, 0},
        // the identity has no single fixed point: (0, 0)
        {"1 0 0 1 0.3 0.4", 1, 0, 0, 1, 0.3, 0.4, 0, 0},
        // det 2.5e-7, within the 1e-6 threshold: (0, 0) though (2000, 2000) is fixed
        {"0.9995 0 0 0.9995 1 1", 0.9995, 0, 0, 0.9995, 1, 1, 0, 0},
        // det 4e-6, just outside it: solved
        {"0.998 0 0 0.998 1 1", 0.998, 0, 0, 0.998, 1, 1, 500, 500},
    };
    const int n = sizeof cases / sizeof cases[0];
    std::vector<std::string> lines;
    for (const MapCase &c : cases)
        lines.push_back(c.line);
    lines.push_back("this line is never read");

    // Fill fresh heap blocks with a pattern, so that fields the loader leaves
    // unset cannot pass for zero.
    mallopt(M_PERTURB, 0x5A);
    loadIfsFile(writeSystem("Mixed", "  6 maps follow", lines).c_str());
    mallopt(M_PERTURB, 0);

    ASSERT_EQ(map_count, n);
    for (int i = 0; i < n; i++) {
        const MapCase &c = cases[i];
        const IfsMap &m = maps[i];
        SCOPED_TRACE(c.line);
        EXPECT_DOUBLE_EQ(m.a, c.a);
        EXPECT_DOUBLE_EQ(m.b, c.b);
        EXPECT_DOUBLE_EQ(m.c, c.c);
        EXPECT_DOUBLE_EQ(m.d, c.d);
        EXPECT_DOUBLE_EQ(m.e, c.e);
        EXPECT_DOUBLE_EQ(m.f, c.f);
        EXPECT_NEAR(m.fixed_x, c.fixed_x, 1e-9);
        EXPECT_NEAR(m.fixed_y, c.fixed_y, 1e-9);
    }
}

TEST_F(IfsLoaderTest, LongLineIsReadInPiecesAndShiftsLaterLines)
{
    // 300 characters make lines 1 and 2, so the second line of the file is
    // read as the title and the fourth as the count.
    std::string text = std::string(300, 'x') + "\nShifted Title\nnot the count 7\n1\nignored\n0.5 0 0 0.5 2 0\n";
    loadIfsFile(writeFile(text).c_str());
    EXPECT_STREQ(ifs_title, "Shifted Title");
    ASSERT_EQ(map_count, 1);
    EXPECT_DOUBLE_EQ(maps[0].e, 2.0);
    EXPECT_NEAR(maps[0].fixed_x, 4.0, 1e-12);
}

TEST_F(IfsLoaderTest, LastLineWithoutLineEndIsEnough)
{
    loadIfsFile(writeFile("\n\nT\n\n2\n\n0 0 0 0 1 1\n0 0 0 0 2 2").c_str());
    ASSERT_EQ(map_count, 2);
    EXPECT_DOUBLE_EQ(maps[1].f, 2.0);
}

using IfsLoaderDeathTest = IfsLoaderTest;

TEST_F(IfsLoaderDeathTest, TruncatedFileEndsWithStatusOne)
{
    const char *const truncated[] = {
        "",
        "one\ntwo\nTitle\n",
        "one\ntwo\nTitle\nfour\n3\n",
        "one\ntwo\nTitle\nfour\n3\nsix\n1 0 0 1 0 0\n1 0 0 1 0 0\n",
    };
    for (const char *text : truncated) {
        std::string path = writeFile(text);
        EXPECT_EXIT(loadIfsFile(path.c_str()), testing::ExitedWithCode(1), "^fgets failed\n$") << text;
    }
}

TEST_F(IfsLoaderDeathTest, CountBelowOneEndsWithStatusOne)
{
    const char *const counts[] = {"0", "-3", "none"};
    for (const char *count : counts) {
        std::string path = writeSystem("T", count, {"1 0 0 1 0 0"});
        EXPECT_EXIT(loadIfsFile(path.c_str()), testing::ExitedWithCode(1),
                    "^IFS file <" + path + ">: map count -?[0-9]+, at least 1 map is needed\n$")
            << count;
    }
}

TEST_F(IfsLoaderDeathTest, CountBeyondIntIsTooLargeWithItsDigitsAsWritten)
{
    // Each once wrapped: 4294967297 to 1 map, 2147483648 to a negative count.
    const char *const counts[] = {"4294967297", "2147483648", "+2147483648", "99999999999999999999999999"};
    for (const char *count : counts) {
        std::string path = writeSystem("T", std::string("  ") + count + " maps", {"1 0 0 1 0 0"});
        std::string digits = count[0] == '+' ? std::string("[+]") + (count + 1) : count;
        EXPECT_EXIT(loadIfsFile(path.c_str()), testing::ExitedWithCode(1),
                    "^IFS file <" + path + ">: map count " + digits + " is too large\n$")
            << count;
    }
}

TEST_F(IfsLoaderTest, BufferLoadMatchesTheFileAndReturnsWhereTheProgramWouldEnd)
{
    const std::string good = "one\ntwo\nBuffered\nfour\n2\nsix\n0.5 0 0 0.5 0 0\n0.5 0 0 0.5 0.5 0\n";
    char message[IFS_MESSAGE_SIZE] = "";
    ASSERT_EQ(loadIfsBuffer(good.data(), good.size(), "mem", 100, message, sizeof message), 0) << message;
    std::vector<IfsMap> fromBuffer(maps, maps + map_count);
    EXPECT_STREQ(ifs_title, "Buffered");
    loadIfsFile(writeFile(good).c_str());
    ASSERT_EQ(map_count, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(fromBuffer[i].e, maps[i].e);
        EXPECT_EQ(fromBuffer[i].fixed_x, maps[i].fixed_x);
    }

    struct Failure {
        std::string text;
        const char *message;
    };
    const Failure failures[] = {
        {"", "fgets failed\n"},
        {"one\ntwo\nT\nfour\n3\nsix\n1 0 0 1 0 0\n", "fgets failed\n"},
        {"one\ntwo\nT\nfour\n0\n", "IFS file <mem>: map count 0, at least 1 map is needed\n"},
        {"one\ntwo\nT\nfour\n4294967297\n", "IFS file <mem>: map count 4294967297 is too large\n"},
        {"one\ntwo\nT\nfour\n101\n", "IFS file <mem>: map count 101 is too large\n"},  // above the cap
        {std::string("one\ntwo\nT\nfour\n1\0\n", 17), "fgets failed\n"},
    };
    for (const Failure &f : failures) {
        message[0] = '\0';
        EXPECT_EQ(loadIfsBuffer(f.text.data(), f.text.size(), "mem", 100, message, sizeof message), 1) << f.text;
        EXPECT_STREQ(message, f.message) << f.text;
    }
    // Found by fuzzing: a refused count stayed behind, and a later file
    // without a count allocated for it unchecked.
    const std::string tooMany = "one\ntwo\nT\nfour\n101\n", noCount = "one\ntwo\nT\nfour\nnone\nsix\n";
    EXPECT_EQ(loadIfsBuffer(tooMany.data(), tooMany.size(), "mem", 100, message, sizeof message), 1);
    EXPECT_EQ(loadIfsBuffer(noCount.data(), noCount.size(), "mem", 100, message, sizeof message), 1);
    EXPECT_STREQ(message, "IFS file <mem>: map count 101 is too large\n");
}

TEST_F(IfsLoaderDeathTest, FailedAllocationEndsWithStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator reports a failed allocation itself";
#endif
    // 2^31 - 1 maps of 64 bytes are far beyond the address space allowed here.
    std::string path = writeSystem("T", "2147483647", {"1 0 0 1 0 0"});
    EXPECT_EXIT(
        {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 1UL << 32;
            setrlimit(RLIMIT_AS, &limit);
            loadIfsFile(path.c_str());
        },
        testing::ExitedWithCode(1), "^cannot allocate memory for 2147483647 IFS maps\n$");
}

}  // namespace
