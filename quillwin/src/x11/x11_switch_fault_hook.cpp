/*
 * Answers from the environment as first seen; later changes go unnoticed.
 */
#include "x11_switch_fault_hook.h"

#include <cstdlib>

namespace qw::x11 {

bool screenSizeRefusedForTest() {
    static const bool refused = std::getenv("QW_TEST_REFUSE_SCREEN_SIZE") != nullptr;
    return refused;
}

}  // namespace qw::x11
