#pragma once
// What a failed test leaves behind in <build>/test-artifacts/: the latest
// window grab as <Suite>.<Test>.png, plus any image or text kept under a label
// as <Suite>.<Test>.<label>.png / .txt. Nothing is written for passing tests.

#include <string>
#include <string_view>

namespace qw::test {

class Image;

std::string artifactDirectory();
// "Suite.Test" of the running test, made file-name safe; "" outside a test.
std::string currentTestName();
bool currentTestFailed();

// Remembers `image` for the running test; written only if the test fails.
// The unlabelled slot holds the latest grab (XWindow::grab fills it).
void keepForFailure(const Image& image, std::string_view label = {});
void keepTextForFailure(std::string_view text, std::string_view label);

}  // namespace qw::test
