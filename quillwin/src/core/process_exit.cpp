/*
 * Registers an atexit handler that has the backend close, provided the toolkit is initialised and
 * has a backend at that moment.
 */
#include "process_exit.h"

#include <cstdlib>

#include "backend.h"
#include "state.h"

namespace qw {

namespace {

bool g_installed = false;

void onProcessExit() {
    if (state().initialised && haveBackend())
        backend().closeAtExit();
}

}  // namespace

void guardProcessExit() {
    // atexit runs a function once per registration, so a second one would close twice.
    if (g_installed)
        return;
    std::atexit(onProcessExit);
    g_installed = true;
}

}  // namespace qw
