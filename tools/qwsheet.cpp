// qwsheet: lays screenshots out as one contact sheet, each tile scaled to the
// same height with its name under it, lettered with the toolkit's own bitmap
// fonts. Used by `./quill gallery`.
//
// usage: qwsheet [--height PIXELS] [--columns N] OUTPUT.png NAME=KIND:VALUE...
//   KIND image   VALUE is a PNG file: the picture, scaled to the tile height
//   KIND text    VALUE is a text file: its first lines on a dark tile (for a
//                program without a window)
//   KIND failed  VALUE is the reason: a tile marked as failed
// exit status: 0 written, 1 an image could not be read or the sheet written, 2 usage

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/bitmap_font.h"
#include "image.h"

namespace {

using qw::test::Image;
using qw::test::Rgb;

const Rgb kBackground{0x30, 0x30, 0x30};
const Rgb kLabel{0xf0, 0xf0, 0xf0};
const Rgb kTextTile{0x10, 0x10, 0x18};
const Rgb kFailedTile{0x58, 0x14, 0x14};
const Rgb kFailedText{0xff, 0xb0, 0xb0};
constexpr int kGap = 16;
constexpr int kMaxTextLines = 64;

struct Entry {
  std::string name, kind, value;
};

// Width of a string in a font, in pixels.
int textWidth(const qw::BitmapFont& font, const std::string& text) {
  int w = 0;
  for (unsigned char c : text)
    if (const qw::BitmapGlyph* g = qw::bitmapGlyph(font, c)) w += g->advance;
  return w;
}

// Draws `text` with its baseline at image row `baseline`, starting at column
// `x`; glyph rows are stored bottom to top.
void drawText(Image& image, const qw::BitmapFont& font, int x, int baseline, const std::string& text, Rgb colour) {
  for (unsigned char c : text) {
    const qw::BitmapGlyph* g = qw::bitmapGlyph(font, c);
    if (!g) continue;
    const int rowBytes = (g->width + 7) / 8;
    for (int r = 0; g->bits && r < g->height; ++r)
      for (int col = 0; col < g->width; ++col)
        if (g->bits[r * rowBytes + col / 8] & (0x80 >> (col % 8)))
          image.set(x - g->xorig + col, baseline + g->yorig - r, colour);
    x += g->advance;
  }
}

void paste(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) dst.set(x0 + x, y0 + y, src.at(x, y));
}

// Box-filtered scale: each target pixel averages the source pixels whose
// centres fall inside it (the nearest one when none does).
Image scaled(const Image& src, int width, int height) {
  Image out(width, height);
  const double sx = double(src.width()) / width, sy = double(src.height()) / height;
  for (int y = 0; y < height; ++y) {
    int y0 = int(y * sy + 0.5), y1 = std::max(y0 + 1, int((y + 1) * sy + 0.5));
    y1 = std::min(y1, src.height());
    y0 = std::min(y0, y1 - 1);
    for (int x = 0; x < width; ++x) {
      int x0 = int(x * sx + 0.5), x1 = std::max(x0 + 1, int((x + 1) * sx + 0.5));
      x1 = std::min(x1, src.width());
      x0 = std::min(x0, x1 - 1);
      long r = 0, g = 0, b = 0, n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          Rgb c = src.at(xx, yy);
          r += c.r, g += c.g, b += c.b, ++n;
        }
      out.set(x, y, Rgb{uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)});
    }
  }
  return out;
}

// Printable form of a line of program output: control bytes become '?'.
std::string printable(const std::string& line) {
  std::string out;
  for (unsigned char c : line) out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
  return out;
}

Image textTile(int width, int height, Rgb background, const std::vector<std::string>& lines,
               const qw::BitmapFont& font, Rgb colour) {
  Image tile(width, height, background);
  int baseline = 8 + font.ascent;
  for (const std::string& line : lines) {
    if (baseline + font.descent > height - 4) break;
    drawText(tile, font, 8, baseline, printable(line), colour);
    baseline += font.lineHeight;
  }
  return tile;
}

int usage() {
  std::fprintf(stderr, "usage: qwsheet [--height PIXELS] [--columns N] OUTPUT.png NAME=KIND:VALUE...\n"
                       "       KIND is image (a PNG path), text (a text file) or failed (the reason)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int tileHeight = 200, columns = 6;
  std::string output;
  std::vector<Entry> entries;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--height" && i + 1 < argc) {
      tileHeight = std::atoi(argv[++i]);
    } else if (arg == "--columns" && i + 1 < argc) {
      columns = std::atoi(argv[++i]);
    } else if (output.empty() && arg.find('=') == std::string::npos) {
      output = arg;
    } else {
      size_t eq = arg.find('='), colon = arg.find(':', eq);
      if (eq == std::string::npos || colon == std::string::npos || eq == 0) return usage();
      Entry e{arg.substr(0, eq), arg.substr(eq + 1, colon - eq - 1), arg.substr(colon + 1)};
      if (e.kind != "image" && e.kind != "text" && e.kind != "failed") return usage();
      entries.push_back(e);
    }
  }
  if (output.empty() || entries.empty() || tileHeight < 32 || tileHeight > 2048 || columns < 1 || columns > 64)
    return usage();

  const qw::BitmapFont& labelFont = qw::fontHelvetica18;
  const qw::BitmapFont& bodyFont = qw::fontFixed8x13;
  const int plainWidth = tileHeight * 4 / 3;
  int status = 0;

  std::vector<Image> tiles;
  for (const Entry& e : entries) {
    if (e.kind == "image") {
      Image shot = Image::readPng(e.value);
      if (shot.empty()) {
        std::fprintf(stderr, "qwsheet: cannot read %s\n", e.value.c_str());
        tiles.push_back(textTile(plainWidth, tileHeight, kFailedTile, {"failed", "no picture"}, bodyFont, kFailedText));
        status = 1;
        continue;
      }
      int width = std::clamp(int(double(shot.width()) * tileHeight / shot.height() + 0.5), 1, tileHeight * 3);
      tiles.push_back(scaled(shot, width, tileHeight));
    } else if (e.kind == "text") {
      std::vector<std::string> lines;
      std::ifstream in(e.value);
      int widest = 0;
      for (std::string line; lines.size() < kMaxTextLines && std::getline(in, line);) {
        lines.push_back(printable(line));
        widest = std::max(widest, textWidth(bodyFont, lines.back()));
      }
      // As wide as the text needs, within the bounds of a picture's tile.
      int width = std::clamp(widest + 16, plainWidth, tileHeight * 3);
      tiles.push_back(textTile(width, tileHeight, kTextTile, lines, bodyFont, kLabel));
    } else {
      Image tile = textTile(plainWidth, tileHeight, kFailedTile, {"", "", e.value}, bodyFont, kFailedText);
      drawText(tile, labelFont, 8, 8 + labelFont.ascent, "FAILED", kFailedText);
      tiles.push_back(tile);
    }
  }

  int cellWidth = 0;
  for (size_t i = 0; i < tiles.size(); ++i)
    cellWidth = std::max({cellWidth, tiles[i].width(), textWidth(labelFont, entries[i].name)});
  const int labelHeight = labelFont.lineHeight + 8;
  const int cols = std::min<int>(columns, int(tiles.size()));
  const int rows = (int(tiles.size()) + cols - 1) / cols;
  const int cellHeight = tileHeight + labelHeight;
  Image sheet(kGap + cols * (cellWidth + kGap), kGap + rows * (cellHeight + kGap), kBackground);
  for (size_t i = 0; i < tiles.size(); ++i) {
    int cx = kGap + int(i % cols) * (cellWidth + kGap), cy = kGap + int(i / cols) * (cellHeight + kGap);
    paste(sheet, tiles[i], cx + (cellWidth - tiles[i].width()) / 2, cy);
    const std::string& name = entries[i].name;
    drawText(sheet, labelFont, cx + (cellWidth - textWidth(labelFont, name)) / 2,
             cy + tileHeight + 4 + labelFont.ascent, printable(name), kLabel);
  }
  if (!sheet.writePng(output)) {
    std::fprintf(stderr, "qwsheet: cannot write %s\n", output.c_str());
    return 1;
  }
  return status;
}
