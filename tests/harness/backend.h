#pragma once
// The toolkit backend a test runs its programs on, as a test parameter:
//   class MySuite : public BackendTest {};   TEST_P(MySuite, Case) {...}
//   INSTANTIATE_TEST_SUITE_P(, MySuite, bothBackends(), backendCaseName);
// gives MySuite.Case/x11 and MySuite.Case/headless, which ctest runs side by
// side like any other cases.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qw::test {

enum class Backend { X11, Headless };

inline std::string backendName(Backend b) { return b == Backend::X11 ? "x11" : "headless"; }
inline std::string backendCaseName(const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); }
inline void PrintTo(Backend b, std::ostream* os) { *os << backendName(b); }
inline auto bothBackends() { return ::testing::Values(Backend::X11, Backend::Headless); }
// For the cases of a suite whose expectations are X's own (window-manager
// frames, other clients, X properties), on the same fixture.
inline auto x11Only() { return ::testing::Values(Backend::X11); }

}  // namespace qw::test
