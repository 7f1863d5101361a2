/*
 * Pixels live in one row-major buffer of RGB byte triples; the queries read it through the
 * bounds-checked at(), while crops and X grabs fill it through the clipping set(). Images come
 * from an X window or screen read with XGetImage, from a PNG read back with libpng, or from
 * another image. A PNG that cannot be read or a window that is not viewable gives an empty image,
 * whereas a failed XGetImage leaves the target black at its full size. Regions passed to the
 * queries are first clipped to the image, so they may reach beyond it.
 */
#include "image.h"

#include "xerrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <stdexcept>

namespace qw::test {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  // std::hex stays set on a stream, so the flags are saved and put back; otherwise later integers
  // would print in hexadecimal too.
  auto flags = out.flags();
  // The int casts matter, since a uint8_t would stream as a character, and setw lasts for one item
  // only: Rgb{255, 0, 10} prints as #ff000a.
  out << '#' << std::hex << std::setfill('0') << std::setw(2) << int(c.r) << std::setw(2) << int(c.g)
      << std::setw(2) << int(c.b);
  out.flags(flags);
  return out;
}
void PrintTo(const Rgb& c, std::ostream* out) { *out << c; }

// The bytes are promoted to int before the subtraction, so a negative difference does not wrap.
// The limit is inclusive: tolerance 0 asks for equality.
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// {0,0,10,10} and {5,5,10,10} give {5,5,5,5}. Rectangles that are apart or merely touch give zero
// width and height, so loops over the result run no times.
Rect Rect::intersect(const Rect& o) const {
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0, 0};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}
// A negative offset brings its own minus sign, so only the others need a plus: 10x20+5-3.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.width << 'x' << r.height << (r.x < 0 ? "" : "+") << r.x << (r.y < 0 ? "" : "+") << r.y;
}
void PrintTo(const Rect& r, std::ostream* out) { *out << r; }

// Negative sizes become 0. The buffer is sized from the clamped members, which works because
// width_ and height_ are declared, and so initialised, before rgb_.
Image::Image(int width, int height, Rgb fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgb_(size_t(width_) * height_ * 3) {
  for (size_t i = 0; i < rgb_.size(); i += 3) {
    rgb_[i] = fill.r;
    rgb_[i + 1] = fill.g;
    rgb_[i + 2] = fill.b;
  }
}

Rgb Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw std::out_of_range("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") outside " +
                            std::to_string(width_) + "x" + std::to_string(height_) + " image");
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 3 = 69.
  const uint8_t* p = &rgb_[(size_t(y) * width_ + x) * 3];
  return Rgb{p[0], p[1], p[2]};
}

// Unlike at(), drops a pixel outside the image silently, so callers can draw without clipping
// first.
void Image::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgb_[(size_t(y) * width_ + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

int Image::countIf(const std::function<bool(Rgb)>& match, std::optional<Rect> region) const {
  Rect r = region ? region->intersect(bounds()) : bounds();
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (match(at(x, y))) ++n;
  return n;
}

int Image::count(Rgb colour, int tolerance, std::optional<Rect> region) const {
  return countIf([&](Rgb c) { return near(c, colour, tolerance); }, region);
}

Rgb Image::dominant(std::optional<Rect> region) const {
  Rect r = region ? region->intersect(bounds()) : bounds();
  std::map<uint32_t, int> histogram;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      Rgb c = at(x, y);
      // Packs the colour into one integer key, 0xRRGGBB, unpacked again for the return value.
      ++histogram[(uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b];
    }
  uint32_t best = 0;
  int bestCount = -1;
  // The map runs in ascending key order and only a larger count replaces the best, so a tie goes
  // to the lower key: black wins over white. An empty region leaves best at 0 and gives black.
  for (auto [key, n] : histogram)
    if (n > bestCount) best = key, bestCount = n;
  return Rgb{uint8_t(best >> 16), uint8_t(best >> 8), uint8_t(best)};
}

std::optional<Rect> Image::boundingBox(const std::function<bool(Rgb)>& match) const {
  // The box starts inside out, so the first match sets all four edges and x1 still at -1 means
  // nothing matched. The edges are inclusive, hence the + 1 in the result: one match at (4, 7)
  // gives 1x1+4+7.
  int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (match(at(x, y))) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The result has the size of the clipped region: cropping {-5,0,10,10} from a large image gives
// 5x10, with its origin at the image's left edge.
Image Image::crop(Rect region) const {
  Rect r = region.intersect(bounds());
  Image out(r.width, r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) out.set(x, y, at(r.x + x, r.y + y));
  return out;
}

bool Image::writePng(const std::string& path) const {
  if (empty()) return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // An error here is ignored because the fopen below then fails and reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so the branch cleans up after a failed
  // allocation and after any later write error alike. The null checks come first because
  // png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height_; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgb_[size_t(y) * width_ * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at fclose, so a full disk can show up here.
  return std::fclose(f) == 0;
}

Image Image::readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return Image{};
  // Refuse sizes that could not be a screenshot before allocating for them.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    return Image{};
  }
  // Asking for RGB makes libpng convert whatever the file holds. The row stride of 0 passed below
  // means tightly packed rows, which is the layout of rgb_.
  png.format = PNG_FORMAT_RGB;
  Image out(int(png.width), int(png.height));
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&png, &black, out.rgb_.data(), 0, nullptr)) {
    png_image_free(&png);
    return Image{};
  }
  return out;
}

int differingPixels(const Image& a, const Image& b, int tolerance) {
  int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  // Pixels outside the common area count once, from whichever image has them.
  int n = std::max(a.width() * a.height(), b.width() * b.height()) - w * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!near(a.at(x, y), b.at(x, y), tolerance)) ++n;
  return n;
}

namespace {

// Position of the mask's lowest set bit: 0xff00 gives 8. A zero mask gives 0 instead of looping
// for ever.
int channelShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

int channelBits(unsigned long mask) {
  int bits = 0;
  for (; mask; mask >>= 1) bits += int(mask & 1);
  return bits;
}

// Scales a channel of any width to 8 bits. Wider ones keep their top 8 bits; narrower ones are
// stretched so that full intensity becomes 255: with 5 bits, 16 becomes 16 * 255 / 31 = 131.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  unsigned long v = (pixel & mask) >> channelShift(mask);
  int bits = channelBits(mask);
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  return uint8_t(v * 255 / ((1ul << bits) - 1));
}

// Reads `area` (in window coordinates) of `drawable` into `out` at (dx, dy).
void readArea(Display* dpy, unsigned long drawable, Rect area, Image& out, int dx, int dy) {
  XImage* img = nullptr;
  {
    ErrorTrap trap(dpy);
    img = XGetImage(dpy, drawable, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  }
  // A window can vanish after the caller has looked at it; `out` then keeps the pixels it had.
  if (!img) return;
  // With this common layout the bytes in memory are blue, green, red and one unused, so they can
  // be read directly instead of through an XGetPixel call per pixel.
  const bool fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
                    img->blue_mask == 0xff && img->byte_order == LSBFirst;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      unsigned long p;
      if (fast) {
        // Rows are bytes_per_line apart, which may include padding beyond the pixels.
        const uint8_t* q = reinterpret_cast<const uint8_t*>(img->data) + size_t(y) * img->bytes_per_line + x * 4;
        out.set(dx + x, dy + y, Rgb{q[2], q[1], q[0]});
        continue;
      }
      p = XGetPixel(img, x, y);
      out.set(dx + x, dy + y,
              Rgb{channel(p, img->red_mask), channel(p, img->green_mask), channel(p, img->blue_mask)});
    }
  }
  XDestroyImage(img);
}

}  // namespace

// Reads what the screen shows, so another window lying over this one appears in the picture.
Image grabWindow(Display* dpy, unsigned long window) {
  XWindowAttributes attrs{};
  int rootX = 0, rootY = 0;
  Status ok;
  {
    ErrorTrap trap(dpy);
    ok = XGetWindowAttributes(dpy, window, &attrs);
    ::Window child = 0;
    // The window's own x and y are relative to its parent, which may be a window manager's frame,
    // so its origin is translated to root coordinates.
    if (ok) ok = XTranslateCoordinates(dpy, window, attrs.root, 0, 0, &rootX, &rootY, &child);
  }
  if (!ok || attrs.map_state != IsViewable) return Image{};

  // Sized for the whole window even if part is off screen, so pixel positions remain window
  // coordinates.
  Image out(attrs.width, attrs.height);
  // XGetImage refuses a window that reaches beyond the screen: read only the
  // part inside the root window.
  Rect onScreen = Rect{rootX, rootY, attrs.width, attrs.height}.intersect(
      Rect{0, 0, WidthOfScreen(attrs.screen), HeightOfScreen(attrs.screen)});
  if (onScreen.empty()) return out;
  // For a window 100 wide at root x -20, the visible part starts at window x 20: 80 columns are
  // read and stored from column 20 on.
  readArea(dpy, window, Rect{onScreen.x - rootX, onScreen.y - rootY, onScreen.width, onScreen.height}, out,
           onScreen.x - rootX, onScreen.y - rootY);
  return out;
}

Image grabScreen(Display* dpy) {
  Screen* screen = DefaultScreenOfDisplay(dpy);
  Image out(WidthOfScreen(screen), HeightOfScreen(screen));
  readArea(dpy, RootWindowOfScreen(screen), out.bounds(), out, 0, 0);
  return out;
}

}  // namespace qw::test
