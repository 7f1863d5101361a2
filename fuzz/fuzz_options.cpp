// The toolkit's own command-line options: any argument vector keeps its
// program name, stays null-terminated, and loses only toolkit options.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_checks.h"

#include "core/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by NUL bytes.
    std::vector<std::string> args{"prog"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    qw::ToolkitOptions opts;
    std::vector<std::string> warnings;
    qw::takeToolkitOptions(argc, argv.data(), opts, warnings);
    if (argc < 1 || argc > int(args.size()) || argv[argc] != nullptr || std::strcmp(argv[0], "prog") != 0)
        std::abort();
    requirePrintable(warnings);
    return 0;
}
