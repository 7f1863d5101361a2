#pragma once
// The toolkit backend a test runs its programs on, as a test parameter:
//   class MySuite : public BackendTest {};   TEST_P(MySuite, Case) {...}
//   INSTANTIATE_TEST_SUITE_P(, MySuite, bothBackends(), backendCaseName);
// gives MySuite.Case/x11 and MySuite.Case/headless, which ctest runs side by
// side like any other cases.
//
// Wayland runs programs as native clients of a private sway (no DISPLAY);
// Xwayland runs them as X clients of the Xwayland that sway starts, through
// the harness's X code paths.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qw::test {

enum class Backend { X11, Headless, Wayland, Xwayland };

inline std::string backendName(Backend b) {
  switch (b) {
    case Backend::X11: return "x11";
    case Backend::Headless: return "headless";
    case Backend::Wayland: return "wayland";
    case Backend::Xwayland: return "xwayland";
  }
  return "unknown";
}
inline std::string backendCaseName(const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); }
inline void PrintTo(Backend b, std::ostream* os) { *os << backendName(b); }
inline auto bothBackends() { return ::testing::Values(Backend::X11, Backend::Headless); }
// The toolkit's three backends, for suites that run natively on Wayland too.
inline auto allBackends() { return ::testing::Values(Backend::X11, Backend::Headless, Backend::Wayland); }
// For the cases of a suite whose expectations are X's own (window-manager
// frames, other clients, X properties), on the same fixture.
inline auto x11Only() { return ::testing::Values(Backend::X11); }
// The toolkit's X11 backend on both X servers: Xvfb + openbox, and Xwayland
// under sway.
inline auto x11Servers() { return ::testing::Values(Backend::X11, Backend::Xwayland); }

}  // namespace qw::test
