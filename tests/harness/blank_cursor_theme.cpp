#include "blank_cursor_theme.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qw::test {

namespace {

constexpr uint32_t kSize = 24;
constexpr uint32_t kImageChunk = 0xfffd0002;
constexpr uint32_t kFileHeader = 16, kTocEntry = 12, kImageHeader = 36;

void put(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// One Xcursor file: a single kSize image whose every pixel is clear.
std::vector<char> blankCursor() {
  std::vector<char> out;
  put(out, 0x72756358);  // "Xcur"
  put(out, kFileHeader);
  put(out, 0x10000);
  put(out, 1);  // table of contents entries
  put(out, kImageChunk);
  put(out, kSize);
  put(out, kFileHeader + kTocEntry);
  put(out, kImageHeader);
  put(out, kImageChunk);
  put(out, kSize);
  put(out, 1);  // version
  put(out, kSize);
  put(out, kSize);
  put(out, 0);  // hot spot
  put(out, 0);
  put(out, 0);  // delay
  out.resize(out.size() + kSize * kSize * 4, 0);
  return out;
}

}  // namespace

void writeBlankCursorTheme(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path cursors = fs::path(folder) / kBlankCursorTheme / "cursors";
  std::error_code ec;
  fs::create_directories(cursors, ec);
  if (ec) throw std::runtime_error("cannot make " + cursors.string() + ": " + ec.message());
  const std::vector<char> file = blankCursor();
  // The names compositors and the toolkit fall back to for every shape.
  for (const char* name : {"left_ptr", "default"}) {
    std::ofstream out(cursors / name, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    if (!out) throw std::runtime_error("cannot write " + (cursors / name).string());
  }
  for (fs::path p = cursors; p != fs::path(folder); p = p.parent_path())
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec, ec);
}

}  // namespace qw::test
