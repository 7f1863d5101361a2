// End-to-end tests of the built-in solids through the solidprobe test
// program, which draws every solid in its first frame and reports the
// pixels it covered, the same drawn from a display list, and the GL state.
#include "harness.h"

// After the harness: Xlib's macros would break GoogleTest.
#include <X11/Xlib.h>

#include <regex>
#include <string>

using namespace qw::test;

namespace {

const char* const kSolids[] = {
    "Cube", "Tetrahedron", "Octahedron", "Dodecahedron", "Icosahedron", "RhombicDodecahedron",
    "SierpinskiSponge", "Sphere", "Cone", "Cylinder", "Torus", "Teapot", "Teacup", "Teaspoon",
};

class Solids : public BackendTest {
protected:
    // Runs solidprobe to its end and returns its output.
    std::string probe(std::vector<std::string> args) {
        Program& p = run("solidprobe", {.args = std::move(args)});
        auto status = p.waitForExit();
        EXPECT_EQ(status, exitedWith(0)) << p.stderrText();
        err_ = p.stderrText();
        return p.stdoutText();
    }
    // Each solid, solid and wire, covered pixels, drew the same from a list
    // and left the state as it was.
    void expectEverySolidDrawn(const std::string& out) {
        for (const char* form : {"Solid", "Wire"})
            for (const char* solid : kSolids) {
                std::string name = std::string(form) + solid;
                std::smatch m;
                std::regex line("solid " + name + " pixels (\\d+) list (\\w+) state (\\w+) error (\\w+)\n");
                ASSERT_TRUE(std::regex_search(out, m, line)) << name << "\n" << out;
                EXPECT_GT(std::stoi(m[1]), 40) << name;
                EXPECT_EQ(m[2], "same") << name;
                EXPECT_EQ(m[3], "same") << name << "\n" << out;
                EXPECT_EQ(m[4], "0x0") << name;
            }
        EXPECT_NE(out.find("normals more\n"), std::string::npos) << out;
        EXPECT_NE(out.find("done\n"), std::string::npos) << out;
    }
    std::string err_;
};

TEST_P(Solids, FixedFunctionSolidsDrawTheSameFromListsAndLeaveTheStateAlone) {
    std::string out = probe({});
    expectEverySolidDrawn(out);
    // The list still draws after the window it was compiled in closed.
    EXPECT_NE(out.find("list after its window closed same error 0x0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("draw after another window closed same error 0x0\n"), std::string::npos) << out;
    // Nonsense input: nothing drawn, no GL error, no message.
    EXPECT_NE(out.find("bad pixels 0 error 0x0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("huge pixels 0 error 0x0\n"), std::string::npos) << out;
    // Over the vertex limit: one warning per call name, with the values.
    EXPECT_EQ(err_,
              "solidprobe: glutSolidSphere(1, 5000, 5000): the mesh would have more than 4194304 vertices; "
              "nothing drawn\n"
              "solidprobe: glutWireSphere(1, 3000, 3000): the mesh would have more than 4194304 vertices; "
              "nothing drawn\n"
              "solidprobe: glutSolidSierpinskiSponge(11, {0, 0, 0}, 1): the mesh would have more than 4194304 "
              "vertices; nothing drawn\n"
              "solidprobe: glutSolidSierpinskiSponge(9, {0, 0, 0}, 1.5): its normal lines would have more than "
              "4194304 vertices; drawn without them\n");
    std::smatch sponge;
    ASSERT_TRUE(std::regex_search(out, sponge, std::regex("sponge without its normals pixels (\\d+) error 0x0\n")))
        << out;
    EXPECT_GT(std::stoi(sponge[1]), 40);
}

TEST_P(Solids, CoreContextSolidsAreFedThroughAttributeLocations) {
    std::string out = probe({"core"});
    expectEverySolidDrawn(out);
    // No coordinate location: nothing drawn, one warning for two calls.
    EXPECT_NE(out.find("unfed pixels 0 error 0x0\n"), std::string::npos) << out;
    EXPECT_EQ(err_,
              "solidprobe: glutSolidSphere: a core profile context has no fixed-function arrays; set the "
              "attribute locations with glutSetVertexAttribCoord3 (nothing drawn)\n");
}

TEST_P(Solids, ASolidBeforeGlutInitIsReportedAsMisuse) {
    Program& p = run("solidprobe", {.args = {"early"}});
    EXPECT_EQ(p.waitForExit(), exitedWith(1));
    EXPECT_NE(p.stderrText().find("glutSolidCube called before glutInit"), std::string::npos) << p.stderrText();
    EXPECT_EQ(p.stdoutText(), "");
}

// The window's GL objects go with it even when another client destroyed it
// (and its context) first.
class SolidsOnX : public Solids {};

TEST_P(SolidsOnX, AWindowDestroyedByAnotherClientTakesItsSolidsQuietly) {
    XServer& x = desk.x11();
    Program& p = run("solidprobe", {.args = {"stay"}});
    auto w = x.waitForWindow("solidprobe");
    ASSERT_TRUE(w) << p.stderrText();
    ASSERT_TRUE(p.waitForStdout("done\n")) << p.stderrText();
    XDestroyWindow(x.display(), w->id());
    XSync(x.display(), False);
    EXPECT_EQ(p.waitForExit(), exitedWith(0));
    std::string err = p.stderrText();
    EXPECT_EQ(err.find("error"), std::string::npos) << err;
    EXPECT_EQ(err.find("Error"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(, Solids, allBackends(), backendCaseName);
INSTANTIATE_TEST_SUITE_P(, SolidsOnX, x11Only(), backendCaseName);

}  // namespace
