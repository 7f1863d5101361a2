// Collects the toolkit's warnings while it lives, in place of the default
// handler that prints them.
#pragma once

#include <quillwin/quillwin.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// The handler and its list are static, so recorders share them: a new one clears what an earlier
// one collected, and the first destroyed ends the recording for others still alive.
class WarningRecorder {
public:
    WarningRecorder() {
        messages().clear();
        glutInitWarningFunc(record);
    }
    ~WarningRecorder() { glutInitWarningFunc(nullptr); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    const std::vector<std::string>& warnings() const { return messages(); }

private:
    static std::vector<std::string>& messages() {
        static std::vector<std::string> m;
        return m;
    }
    static void record(const char* fmt, va_list ap) {
        // Longer messages are cut to 255 characters plus the terminating NUL.
        char buffer[256];
        std::vsnprintf(buffer, sizeof buffer, fmt, ap);
        messages().emplace_back(buffer);
    }
};
