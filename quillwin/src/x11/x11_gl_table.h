// Which GL / GLX entry points exist for a context: a table generated from
// the Khronos registry (x11_gl_functions.inc) and the rule applying it.
#pragma once

#include <functional>

namespace qw::x11 {

struct GlFacts {
    bool haveContext = false;         // without one, GL names are judged by the table alone
    int major = 0, minor = 0;         // GL version of the current context
    int glxMajor = 0, glxMinor = 0;   // GLX version of the display
    std::function<bool(const char*)> hasExtension;     // GL extension of the context
    std::function<bool(const char*)> hasGlxExtension;  // GLX extension of the display
};

// True when the named entry point is known and one of the ways it becomes
// available holds: a core version up to the context's (GLX: the display's),
// or an extension that is present.
bool entryPointAvailable(const char* name, const GlFacts& facts);

}  // namespace qw::x11
