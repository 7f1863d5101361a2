// IFS definition files from memory: either a loaded system within its
// bounds, or the failure the program would end with, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ifs_loader.h"

// Far more maps than any test needs, few enough for the memory limit.
constexpr int kMaxMaps = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char message[IFS_MESSAGE_SIZE] = "";
    int status = loadIfsBuffer(reinterpret_cast<const char*>(data), size, "fuzz.dat", kMaxMaps, message,
                               sizeof message);
    if (status == 0) {
        if (map_count < 1 || map_count > kMaxMaps || std::strlen(ifs_title) >= IFS_TITLE_SIZE)
            std::abort();
        for (int i = 0; i < map_count; i++)
            (void)(maps[i].fixed_x + maps[i].fixed_y);  // every map readable
    } else if (status != 1 || message[0] == '\0' || message[std::strlen(message) - 1] != '\n') {
        std::abort();
    }
    return 0;
}
