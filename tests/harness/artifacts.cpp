/*
 * Holds the latest image and text per label in one mutex-guarded store while a test runs, and puts
 * them on disk only if that test fails. The keep functions fill the store. A GoogleTest listener,
 * appended during static initialization, empties it when a test starts, writes it out at the end
 * of a failed one, then empties it again. Whatever should be saved must be kept before that end
 * event.
 */
#include "artifacts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

#include "image.h"

#ifndef QW_ARTIFACT_DIR
#define QW_ARTIFACT_DIR "test-artifacts"
#endif

namespace qw::test {

namespace {

struct Kept {
  std::mutex mutex;
  std::map<std::string, Image> images;
  std::map<std::string, std::string> texts;
};

Kept& kept() {
  static Kept k;
  return k;
}

std::string fileName(std::string_view label, std::string_view extension) {
  std::string name = currentTestName();
  if (name.empty()) name = "outside-test";
  if (!label.empty()) name += "." + std::string(label);
  // Parameterized names contain a slash: "MySuite.Case/x11" with label "screen" becomes
  // "MySuite.Case_x11.screen", so it stays one file in the directory.
  for (char& c : name)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) c = '_';
  return artifactDirectory() + "/" + name + std::string(extension);
}

class ArtifactWriter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { clear(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    // write() and clear() each lock the non-recursive mutex themselves, so neither may be called
    // with it held.
    if (info.result()->Failed()) write();
    clear();
  }
  static void clear() {
    std::lock_guard lock(kept().mutex);
    kept().images.clear();
    kept().texts.clear();
  }
  static void write() {
    std::lock_guard lock(kept().mutex);
    for (const auto& [label, image] : kept().images) {
      std::string path = fileName(label, ".png");
      if (image.writePng(path)) std::cerr << "[artifact] " << path << "\n";
    }
    for (const auto& [label, text] : kept().texts) {
      std::string path = fileName(label, ".txt");
      // An ofstream does not create missing folders.
      std::filesystem::create_directories(artifactDirectory());
      std::ofstream(path) << text;
      std::cerr << "[artifact] " << path << "\n";
    }
  }
};

// Registered when this file is linked, which every user of grabs is.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ArtifactWriter);
  return true;
}();

}  // namespace

std::string artifactDirectory() { return QW_ARTIFACT_DIR; }

std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "";
  return std::string(info->test_suite_name()) + "." + info->name();
}

bool currentTestFailed() {
  return ::testing::UnitTest::GetInstance()->current_test_info() && ::testing::Test::HasFailure();
}

void keepForFailure(const Image& image, std::string_view label) {
  (void)registered;
  // An empty grab leaves the label's earlier image in place; a non-empty one replaces it.
  if (image.empty()) return;
  std::lock_guard lock(kept().mutex);
  kept().images[std::string(label)] = image;
}

void keepTextForFailure(std::string_view text, std::string_view label) {
  std::lock_guard lock(kept().mutex);
  kept().texts[std::string(label)] = std::string(text);
}

}  // namespace qw::test
