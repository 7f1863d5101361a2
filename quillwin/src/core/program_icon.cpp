/*
 * Finds the icon as a data symbol in the running program, measures it from its ELF symbol entry,
 * and copies it into a checked ProgramIcon. programIcon does the lookup and caches the outcome;
 * readIcon validates the words and does not depend on where they came from.
 */
#include "program_icon.h"

#include <dlfcn.h>
#include <link.h>

#include "report.h"

namespace qw {

namespace {

constexpr int kMaxSide = 256;

}  // namespace

bool readIcon(const uint32_t* words, size_t count, ProgramIcon& icon, std::string& why) {
    if (!words || count < 2) {
        why = "it holds fewer than two words";
        return false;
    }
    const uint32_t width = words[0], height = words[1];
    // The side limit also bounds the pixel count below at 65536.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        why = "its size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1..256";
        return false;
    }
    const size_t need = size_t(width) * height;
    // count is at least 2 here, so the subtraction cannot wrap. Words beyond the needed pixels are
    // ignored.
    if (count - 2 < need) {
        why = "it holds " + std::to_string(count - 2) + " pixels, " + std::to_string(width) + "x" +
              std::to_string(height) + " needs " + std::to_string(need);
        return false;
    }
    icon.width = int(width);
    icon.height = int(height);
    icon.pixels.assign(words + 2, words + 2 + need);
    return true;
}

const ProgramIcon* programIcon() {
    static bool looked = false;
    static ProgramIcon icon;
    static bool have = false;
    if (looked)
        return have ? &icon : nullptr;
    // Set before the lookup, so a failure is remembered too and its warning appears once.
    looked = true;
    void* symbol = dlsym(RTLD_DEFAULT, "GLUT_ICON");
    if (!symbol)
        return nullptr;
    // The symbol's size bounds what may be read.
    Dl_info info{};
    void* entry = nullptr;
    size_t count = 0;
    // st_size is the object's size in bytes: a 16x16 icon takes 2 + 256 words, so 1032 bytes give
    // a count of 258. If no entry is found, count stays 0 and nothing is read.
    if (dladdr1(symbol, &info, &entry, RTLD_DL_SYMENT) && entry)
        count = size_t(static_cast<const ElfW(Sym)*>(entry)->st_size) / sizeof(uint32_t);
    std::string why;
    if (count == 0) {
        warning("GLUT_ICON: its size is unknown; no window icon");
        return nullptr;
    }
    if (!readIcon(static_cast<const uint32_t*>(symbol), count, icon, why)) {
        warning("GLUT_ICON: %s; no window icon", why.c_str());
        return nullptr;
    }
    have = true;
    return &icon;
}

}  // namespace qw
