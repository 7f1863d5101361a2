// The toolkit as a library others build against: installed into a fresh
// prefix, a small client built there with pkg-config and with find_package,
// run on the virtual display.
#include "harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qw::test;
namespace fs = std::filesystem;

namespace {

#ifdef QW_SANITIZED_BUILD
// The toolkit carries the sanitizer runtime, so its clients must too.
const std::string kSanitizeFlags = "-fsanitize=address,undefined";
#else
const std::string kSanitizeFlags;
#endif

struct CommandResult {
    std::optional<ExitStatus> status;
    std::string output;
};

// Runs a build step to its end (at most two minutes) and keeps what it said.
CommandResult runCommand(std::vector<std::string> argv, const std::string& dir,
                         std::vector<std::string> env = {}) {
    std::string log = dir + "/command.log";
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    SpawnSpec spec;
    spec.path = argv[0];
    spec.argv = argv;
    spec.env = environmentWith(env);
    spec.workDir = dir;
    spec.stdoutFd = fd;
    spec.stderrFd = fd;
    pid_t pid = spawnProcess(spec);
    close(fd);
    CommandResult r;
    waitUntil([&] { return (r.status = pollExit(pid)).has_value(); }, Millis{120000}, Millis{20});
    if (!r.status)
        r.status = stopProcessGroup(pid);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    std::string line;
    for (const std::string& a : argv)
        line += a + " ";
    r.output = line + "\n" + r.output;
    return r;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

class Package : public DesktopTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwin_package.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        prefix_ = dir_ + "/prefix";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The built client shows its window with the colour it clears to.
    void expectClientRuns(const std::string& path) {
        Program& p = run(path, std::vector<std::string>{});
        auto w = x.waitForWindow("hello");
        ASSERT_TRUE(w) << p.stderrText();
        EXPECT_TRUE(waitUntil([&] {
            return near(w->grab().dominant(Rect{0, 0, 320, 240}), Rgb{51, 76, 127}, 2);
        }));
        ASSERT_TRUE(w->activate(kDefaultTimeout));
        x.typeKey("Escape");
        EXPECT_EQ(p.waitForExit(), exitedWith(0)) << p.stderrText();
    }

    std::string dir_, prefix_;
};

TEST_F(Package, AClientBuildsAgainstTheInstalledToolkitWithPkgConfigAndWithFindPackage) {
    CommandResult install = runCommand({QW_CMAKE_COMMAND, "--install", QW_BUILD_DIR, "--prefix", prefix_}, dir_);
    ASSERT_EQ(install.status, exitedWith(0)) << install.output;
    // The library starts its restore keeper from beside itself.
    EXPECT_EQ(access((prefix_ + "/lib/quillwin/quillwin-keeper").c_str(), X_OK), 0);
    const std::string source = sourceDirectory() + "/tests/e2e/fixtures/client";

    // pkg-config, the way a Makefile would use it.
    std::vector<std::string> pcEnv = {"PKG_CONFIG_PATH=" + prefix_ + "/lib/pkgconfig"};
    CommandResult flags = runCommand({"pkg-config", "--cflags", "--libs", "quillwin"}, dir_, pcEnv);
    ASSERT_EQ(flags.status, exitedWith(0)) << flags.output;
    std::vector<std::string> cc = {QW_C_COMPILER, source + "/hello.c", "-o", dir_ + "/hello_pc",
                                   "-Wl,-rpath," + prefix_ + "/lib"};
    for (const std::string& f : words(flags.output.substr(flags.output.find('\n') + 1)))
        cc.push_back(f);
    for (const std::string& f : words(kSanitizeFlags))
        cc.push_back(f);
    CommandResult built = runCommand(cc, dir_);
    ASSERT_EQ(built.status, exitedWith(0)) << built.output;
    expectClientRuns(dir_ + "/hello_pc");

    // find_package, from a project of its own: against the install, and
    // against the build tree as it is.
    struct Way {
        const char* name;
        std::string setting, expectedDir;
    } ways[] = {
        {"installed", "-DCMAKE_PREFIX_PATH=" + prefix_, prefix_ + "/lib/cmake/Quillwin"},
        {"build tree", "-DQuillwin_DIR=" QW_BUILD_DIR, QW_BUILD_DIR},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::string build = dir_ + "/client-" + std::to_string(&way - ways);
        CommandResult configured =
            runCommand({QW_CMAKE_COMMAND, "-S", source, "-B", build, "-G", QW_CMAKE_GENERATOR, way.setting,
                        "-DCMAKE_C_COMPILER=" + std::string(QW_C_COMPILER), "-DCMAKE_C_FLAGS=" + kSanitizeFlags},
                       dir_);
        ASSERT_EQ(configured.status, exitedWith(0)) << configured.output;
        CommandResult cmakeBuilt = runCommand({QW_CMAKE_COMMAND, "--build", build}, dir_);
        ASSERT_EQ(cmakeBuilt.status, exitedWith(0)) << cmakeBuilt.output;
        // The client found the toolkit where it was meant to.
        std::ifstream cache(build + "/CMakeCache.txt");
        std::string entry, found;
        while (std::getline(cache, entry))
            if (entry.rfind("Quillwin_DIR:", 0) == 0)
                found = entry.substr(entry.find('=') + 1);
        EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(way.expectedDir));
        expectClientRuns(build + "/hello");
    }
}

}  // namespace
