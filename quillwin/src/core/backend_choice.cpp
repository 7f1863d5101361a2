#include "backend_choice.h"

#include <cstring>

#include "quote.h"

namespace qw {

bool chooseBackend(const char* name, BackendKind& out, std::string& error) {
    if (!name || !*name || std::strcmp(name, "x11") == 0) {
        out = BackendKind::X11;
        return true;
    }
    if (std::strcmp(name, "headless") == 0) {
        out = BackendKind::Headless;
        return true;
    }
    error = "unknown backend '" + quoteText(name) + "' in QUILLWIN_BACKEND; the known ones are x11 and headless";
    return false;
}

}  // namespace qw
