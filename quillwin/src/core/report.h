// Error and warning reporting through the program's handlers.
#pragma once

namespace qw {

// Reports a fatal error: the user's error handler when one is installed
// (it gets the one-line format and its arguments), else "<program>: <message>"
// on standard error and exit(1). Returns only if a user handler returns.
void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports a warning: the user's warning handler, else "<program>: <message>"
// on standard error. Always returns.
void warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qw
