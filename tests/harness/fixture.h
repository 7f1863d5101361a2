#pragma once
// GoogleTest fixture for end-to-end tests: a private X server with a window
// manager per test, and the programs the test starts, stopped before the
// server goes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "xserver.h"

namespace qw::test {

class DesktopTest : public ::testing::Test {
 protected:
  Program& run(std::string name, std::vector<std::string> args = {}) {
    programs_.push_back(std::make_unique<Program>(x, std::move(name), std::move(args)));
    return *programs_.back();
  }
  Program& run(std::string name, Program::Options options) {
    programs_.push_back(std::make_unique<Program>(x, std::move(name), std::move(options)));
    return *programs_.back();
  }

  XServer x;  // declared first: destroyed after the programs

 private:
  std::vector<std::unique_ptr<Program>> programs_;
};

}  // namespace qw::test
