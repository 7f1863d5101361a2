#pragma once
// RGB images of window contents: grabbing from the X server, pixel queries,
// comparison and PNG output. Free of GoogleTest, so tools can use it too.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace qw::test {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream&, const Rgb&);  // "#rrggbb"
void PrintTo(const Rgb&, std::ostream*);

// Largest per-channel difference is at most `tolerance`.
bool near(Rgb a, Rgb b, int tolerance);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  Rect intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream&, const Rect&);  // "WxH+X+Y"
void PrintTo(const Rect&, std::ostream*);

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Rect bounds() const { return Rect{0, 0, width_, height_}; }

  Rgb at(int x, int y) const;  // throws std::out_of_range outside the image
  void set(int x, int y, Rgb colour);

  // Pixels within `tolerance` of `colour`, in `region` (default: everywhere).
  int count(Rgb colour, int tolerance = 0, std::optional<Rect> region = {}) const;
  int countIf(const std::function<bool(Rgb)>& match, std::optional<Rect> region = {}) const;
  // The colour most pixels in the region have (exact match), e.g. the background.
  Rgb dominant(std::optional<Rect> region = {}) const;
  // Smallest rectangle holding every matching pixel; nullopt when none matches.
  std::optional<Rect> boundingBox(const std::function<bool(Rgb)>& match) const;
  Image crop(Rect region) const;  // clipped to the image

  // Writes an 8-bit RGB PNG, creating missing parent directories. False on failure.
  bool writePng(const std::string& path) const;
  // Reads any PNG as 8-bit RGB (alpha composed over black); empty on failure.
  static Image readPng(const std::string& path);

  const std::vector<uint8_t>& data() const { return rgb_; }  // row-major RGB triples

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

// Number of pixels differing by more than `tolerance` in some channel. Images
// of different sizes are compared over their common area, and every pixel
// outside it counts as differing.
int differingPixels(const Image& a, const Image& b, int tolerance = 0);

// Contents of `window` (an X Window id) as shown on the screen: the part of
// the window inside the root window is read, the rest stays black. An unmapped
// or vanished window gives an empty image.
Image grabWindow(Display* display, unsigned long window);
// The whole screen.
Image grabScreen(Display* display);

}  // namespace qw::test
