// `./quill gallery`: screenshots cropped to each program's windows, a contact
// sheet with one tile per program, and a failed tile for a program that shows
// no window.
#include <filesystem>
#include <set>

#include <unistd.h>

#include "harness.h"

namespace qw::test {
namespace {

class GalleryTest : public DesktopTest {};

int distinctColours(const Image& image, Rect region) {
  std::set<uint32_t> seen;
  region = region.intersect(image.bounds());
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      Rgb c = image.at(x, y);
      seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
  return int(seen.size());
}

TEST_F(GalleryTest, SheetHasATilePerProgramAndShotsHoldTheWindowWithItsFrame) {
  // The frame the window manager puts around ifsrecur's 500x250 window.
  FrameExtents frame;
  {
    Program& probe = run("ifsrecur");
    auto window = x.waitForWindow("Koch Snowflake");
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->frameExtents().has_value(); }));
    frame = *window->frameExtents();
    ASSERT_EQ(window->geometry().width, 500);
    probe.stop();
  }

  auto out = std::filesystem::temp_directory_path() / ("quill-gallery-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(out);
  Program& gallery = run(sourceDirectory() + "/quill",
                         Program::Options{.args = {"gallery", "--bin", binDirectory(), "--out", out.string(),
                                                   "--display", x.displayName(), "ifsrecur", "typeprobe",
                                                   "exitprobe"}});
  auto status = gallery.waitForExit(std::chrono::seconds(90));
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, exitedWith(1)) << "a program without a window fails the gallery";
  EXPECT_TRUE(gallery.waitForStdout("[ 1/3] ifsrecur", Millis(0)));
  EXPECT_TRUE(gallery.waitForStdout("[ 3/3] exitprobe", Millis(0)));
  EXPECT_TRUE(gallery.waitForStdout("exitprobe FAILED: ended (exit status 3) without a window", Millis(0)));

  // The crop: the client area plus the frame, with the Koch curve drawn in
  // black on white inside the client area.
  Image shot = Image::readPng((out / "gallery" / "ifsrecur.png").string());
  ASSERT_FALSE(shot.empty());
  keepForFailure(shot, "ifsrecur-shot");
  EXPECT_EQ(shot.width(), 500 + frame.left + frame.right);
  EXPECT_EQ(shot.height(), 250 + frame.top + frame.bottom);
  Rect client{int(frame.left), int(frame.top), 500, 250};
  EXPECT_GT(shot.count(Rgb{255, 255, 255}, 10, client), 500 * 250 * 8 / 10);
  EXPECT_GT(shot.count(Rgb{0, 0, 0}, 60, client), 200) << "no curve in the screenshot";

  // The sheet: one row of three tiles, 200 pixels high, under a label each;
  // the two programs' tiles are pictures, exitprobe's is the failed colour.
  Image sheet = Image::readPng((out / "gallery.png").string());
  ASSERT_FALSE(sheet.empty());
  keepForFailure(sheet, "sheet");
  const int gap = 16, tileHeight = 200;
  EXPECT_GT(sheet.height(), 2 * gap + tileHeight);
  EXPECT_LT(sheet.height(), 2 * gap + tileHeight + 60) << "more than one row";
  const int cellWidth = (sheet.width() - gap) / 3 - gap;
  ASSERT_GT(cellWidth, tileHeight);
  for (int i = 0; i < 3; ++i) {
    Rect tile{gap + i * (cellWidth + gap), gap, cellWidth, tileHeight};
    if (i < 2) {
      EXPECT_GT(distinctColours(sheet, tile), 20) << "tile " << i << " is nearly one colour";
    } else {
      EXPECT_GT(sheet.count(Rgb{0x58, 0x14, 0x14}, 0, tile), tileHeight * tileHeight / 2)
          << "exitprobe's tile is not marked as failed";
    }
  }
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace qw::test
