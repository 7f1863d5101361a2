/*
 * Sends formatted messages to the handler held in the toolkit state, or to standard error when
 * none is set. Both functions pass their va_list on, and fatal ends the process only on the path
 * without a handler.
 */
#include "report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "state.h"

namespace qw {

namespace {

// Uses up ap, so it cannot be read again afterwards; va_end stays with the caller.
void printWithProgramName(const char* fmt, va_list ap) {
    std::fprintf(stderr, "%s: ", state().programName.c_str());
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (auto handler = state().errorFunc) {
        handler(fmt, ap);
        va_end(ap);
        return;
    }
    printWithProgramName(fmt, ap);
    va_end(ap);
    std::exit(1);
}

void warning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (auto handler = state().warningFunc)
        handler(fmt, ap);
    else
        printWithProgramName(fmt, ap);
    va_end(ap);
}

}  // namespace qw
