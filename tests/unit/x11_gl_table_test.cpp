// The entry-point rule behind glutGetProcAddress: which names a context
// offers, given its version and extensions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "x11/x11_gl_table.h"

namespace {

using qw::x11::entryPointAvailable;
using qw::x11::GlFacts;

// Builds the facts for one table row. Omitted extension sets are empty, so such a row is decided
// by version alone. GLX is fixed at 1.4 whatever the GL version, which is why glXChooseFBConfig is
// expected even from context(1, 0).
GlFacts context(int major, int minor, std::set<std::string> extensions = {}, std::set<std::string> glx = {}) {
    GlFacts f;
    f.haveContext = true;
    f.major = major;
    f.minor = minor;
    f.glxMajor = 1;
    f.glxMinor = 4;
    // Captured by value because the parameter is destroyed on return, while the predicate lives on
    // in the returned facts.
    f.hasExtension = [extensions](const char* e) { return extensions.count(e) > 0; };
    // Kept apart from the GL set, so a GLX name listed among the GL extensions is not found here.
    f.hasGlxExtension = [glx](const char* e) { return glx.count(e) > 0; };
    return f;
}

struct Case {
    const char* name;
    GlFacts facts;
    bool expected;
};

// Version rules are tested on both sides of their limit: glCreateShader is offered at 2.0 and
// refused at 1.5, glActiveTexture at 1.3 and 1.2. Extension rows use a version too low for the
// name, so the extension has to make the difference.
TEST(X11GlTable, CoreVersionsAndExtensionsDecide) {
    const Case cases[] = {
        {"glBegin", context(1, 1), true},
        {"glCreateShader", context(2, 0), true},
        {"glCreateShader", context(1, 5), false},
        {"glGenVertexArrays", context(3, 0), true},
        {"glGenVertexArrays", context(2, 1), false},
        // The extension promoted to 3.0 offers the same unsuffixed names before it.
        {"glGenVertexArrays", context(2, 1, {"GL_ARB_vertex_array_object"}), true},
        {"glBindFramebuffer", context(2, 1, {"GL_ARB_framebuffer_object"}), true},
        {"glBindFramebuffer", context(2, 1, {"GL_EXT_framebuffer_object"}), false},  // that one: ...EXT only
        {"glBindFramebufferEXT", context(2, 1, {"GL_EXT_framebuffer_object"}), true},
        {"glDrawArraysInstancedBaseInstance", context(4, 1, {"GL_ARB_base_instance"}), true},
        {"glUniformMatrix3fv", context(4, 5), true},
        {"glSpecializeShader", context(4, 5), false},   // 4.6 or GL_ARB_gl_spirv
        {"glSpecializeShaderARB", context(4, 5, {"GL_ARB_gl_spirv"}), true},
        {"glDebugMessageCallbackARB", context(4, 5), false},
        {"glDebugMessageCallbackARB", context(2, 1, {"GL_ARB_debug_output"}), true},
        {"glBindVertexArrayAPPLE", context(4, 5, {"GL_ARB_vertex_array_object"}), false},
        {"glActiveTexture", context(1, 3), true},
        {"glActiveTexture", context(1, 2), false},
        {"glXChooseFBConfig", context(1, 0), true},     // GLX 1.3 on a 1.4 display
        {"glXCreateContextAttribsARB", context(4, 5), false},
        {"glXCreateContextAttribsARB", context(4, 5, {}, {"GLX_ARB_create_context"}), true},
        {"glXSwapIntervalEXT", context(4, 5, {"GLX_EXT_swap_control"}), false},  // a GL list does not count
    };
    for (const auto& c : cases) EXPECT_EQ(entryPointAvailable(c.name, c.facts), c.expected) << c.name;
}

TEST(X11GlTable, UnknownOrMalformedNamesAreNeverOffered) {
    // Version 9.9 and predicates that accept everything remove the other grounds for refusal, so a
    // false result must come from the name itself.
    GlFacts everything = context(9, 9);
    everything.hasExtension = [](const char*) { return true; };
    everything.hasGlxExtension = [](const char*) { return true; };
    // Matching has to be exact: wrong case, a trailing space, a missing prefix and a bare prefix
    // all fail.
    for (const char* name : {"glNoSuchFunction", "glcreateshader", "glCreateShader ", "CreateShader", "gl", "",
                             "wglCreateContext", "glXNoSuch"})
        EXPECT_FALSE(entryPointAvailable(name, everything)) << '"' << name << '"';
    EXPECT_FALSE(entryPointAvailable(nullptr, everything));
}

TEST(X11GlTable, WithoutContextKnownGlNamesAreOffered) {
    GlFacts none;  // no context current: only the table can answer
    EXPECT_TRUE(entryPointAvailable("glGenVertexArrays", none));
    // A vendor extension's name is offered although no extension was listed.
    EXPECT_TRUE(entryPointAvailable("glDebugMessageCallbackAMD", none));
    EXPECT_FALSE(entryPointAvailable("glNoSuchFunction", none));
    EXPECT_FALSE(entryPointAvailable("glXCreateContextAttribsARB", none));  // GLX asks the display
}

}  // namespace
