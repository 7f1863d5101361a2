#include "xkb_keymap_load.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qw::wayland {

namespace {

void discardLog(xkb_context*, xkb_log_level, const char*, va_list) {}

// Closes the descriptor when the load returns, whichever way.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

xkb_context* newQuietXkbContext() {
    // A compositor's keymap is complete: no include paths, no environment.
    xkb_context* context =
        xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context)
        xkb_context_set_log_fn(context, discardLog);
    return context;
}

xkb_keymap* keymapFromFd(xkb_context* context, int fd, uint32_t size, std::string& why) {
    FdCloser closer{fd};
    if (fd < 0) {
        why = "no file";
        return nullptr;
    }
    if (size == 0 || size > MAX_KEYMAP_BYTES) {
        why = "size " + std::to_string(size) + " out of bounds";
        return nullptr;
    }
    // Touching a mapped page beyond the end of the file would kill us.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(size)) {
        why = "file shorter than its size";
        return nullptr;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        why = std::string("cannot map: ") + std::strerror(errno);
        return nullptr;
    }
    // The size counts a terminating NUL; stop at the first one either way.
    const char* text = static_cast<const char*>(map);
    size_t length = strnlen(text, size);
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_buffer(context, text, length, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr;
    munmap(map, size);
    if (!keymap)
        why = "not a keymap xkbcommon accepts";
    return keymap;
}

}  // namespace qw::wayland
