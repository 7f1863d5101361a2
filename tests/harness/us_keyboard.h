#pragma once
// Which characters need Shift on a US keyboard: the harness types them the
// way a person there would, on every backend.

#include <string_view>

namespace qw::test {

inline bool shiftedOnUsKeyboard(char c) {
  return (c >= 'A' && c <= 'Z') || std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(c) != std::string_view::npos;
}

}  // namespace qw::test
