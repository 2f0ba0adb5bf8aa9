#include "platform/render/raster.h"

#include <cmath>
#include <unordered_map>

#include "platform/charset/cp437.h"
#include "platform/machine/font.h"
#include "platform/machine/machine.h"

namespace pc89 {

namespace {

void RenderText(const Machine& m, Frame& f, RasterPhase phase) {
  f.width = kTextCols * 8;
  f.height = kTextRows * 8;
  f.pixels.assign(static_cast<size_t>(f.width) * f.height, 0);
  const Video& v = m.video;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextCols; ++col) {
      const uint8_t ch = v.Char(col, row), attr = v.Attr(col, row);
      uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
      if (v.blink_enabled()) {
        bg &= 7;
        if ((attr & 0x80) && !phase.blink_on) fg = bg;
      }
      for (int gy = 0; gy < 8; ++gy) {
        const uint8_t bits = kFont8x8[ch][gy];
        uint8_t* p = &f.pixels[static_cast<size_t>(row * 8 + gy) * f.width + col * 8];
        for (int gx = 0; gx < 8; ++gx) p[gx] = (bits & (0x80 >> gx)) ? fg : bg;
      }
    }
  }
  const int start = v.cursor_start(), end = v.cursor_end();
  if (phase.cursor_on && v.cursor_visible()) {
    const uint8_t fg = v.Attr(v.cursor_col(), v.cursor_row()) & 0x0F;
    for (int line = start & 7; line <= (end & 7); ++line)
      for (int gx = 0; gx < 8; ++gx)
        f.pixels[static_cast<size_t>(v.cursor_row() * 8 + line) * f.width + v.cursor_col() * 8 + gx] = fg;
  }
}

void RenderGraphics(const Machine& m, Frame& f) {
  f.width = kGraphWidth;
  f.height = kGraphHeight;
  f.pixels.resize(static_cast<size_t>(f.width) * f.height);
  const auto colors = m.video.GraphicsColors();
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x < kGraphWidth; ++x) f.pixels[static_cast<size_t>(y) * f.width + x] = colors[m.video.Pixel(x, y)];
  if (m.video.marker().visible) DrawTurtleMarker(f, m.video.marker(), colors[3]);
}

void Plot(Frame& f, int x, int y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < f.width && y < f.height) f.pixels[static_cast<size_t>(y) * f.width + x] = c;
}

void Line(Frame& f, double x0, double y0, double x1, double y1, uint8_t c) {
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    Plot(f, static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
  }
}

// Glyph bitmaps packed in 64 bits, for reading text back off the graphics screen.
const std::unordered_map<uint64_t, int>& GlyphIndex() {
  static const std::unordered_map<uint64_t, int> index = [] {
    std::unordered_map<uint64_t, int> r;
    for (int c = 255; c >= 0; --c) {
      uint64_t bits = 0;
      for (int gy = 0; gy < 8; ++gy) bits = bits << 8 | kFont8x8[c][gy];
      r[bits] = c;
    }
    // Where several codes share a glyph, prefer the plain one.
    r[0] = ' ';
    return r;
  }();
  return index;
}

}  // namespace

void RenderFrame(const Machine& m, Frame& out, RasterPhase phase) {
  if (m.video.graphics())
    RenderGraphics(m, out);
  else
    RenderText(m, out, phase);
}

void DrawTurtleMarker(Frame& f, const TurtleMarker& t, uint8_t color) {
  // A small triangle: its nose points along the heading.
  const double pi = 3.14159265358979323846;
  auto at = [&](double deg, double r, double& x, double& y) {
    const double a = deg * pi / 180.0;
    x = t.x + r * std::sin(a);
    y = t.y - r * std::cos(a);
  };
  double nx, ny, lx, ly, rx, ry;
  at(t.heading, 6, nx, ny);
  at(t.heading + 140, 5, rx, ry);
  at(t.heading - 140, 5, lx, ly);
  Line(f, nx, ny, rx, ry, color);
  Line(f, rx, ry, lx, ly, color);
  Line(f, lx, ly, nx, ny, color);
}

int RecognizeCell(const Machine& m, int col, int row, uint8_t* color) {
  uint8_t found = 0;
  uint64_t bits = 0;
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const uint8_t c = m.video.Pixel(col * 8 + gx, row * 8 + gy);
      bits <<= 1;
      if (c == 0) continue;
      if (found && c != found) return -1;
      found = c;
      bits |= 1;
    }
  }
  if (color) *color = found;
  const auto& index = GlyphIndex();
  const auto it = index.find(bits);
  return it == index.end() ? -1 : it->second;
}

std::string ScreenText(const Machine& m) {
  std::string out;
  if (!m.video.graphics()) {
    for (int row = 0; row < kTextRows; ++row) {
      for (int col = 0; col < kTextCols; ++col) AppendUtf8(out, kCp437ToUnicode[m.video.Char(col, row)]);
      out.push_back('\n');
    }
    return out;
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kGraphCols; ++col) {
      const int c = RecognizeCell(m, col, row);
      AppendUtf8(out, c < 0 ? U'?' : kCp437ToUnicode[c]);
    }
    out.push_back('\n');
  }
  return out;
}

std::string ScreenAttrs(const Machine& m) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  const bool graphics = m.video.graphics();
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < m.video.text_cols(); ++col) {
      uint8_t a = 0;
      if (graphics) {
        RecognizeCell(m, col, row, &a);
      } else {
        a = m.video.Attr(col, row);
      }
      out.push_back(hex[a >> 4]);
      out.push_back(hex[a & 15]);
    }
    out.push_back('\n');
  }
  return out;
}

std::string ScreenCursor(const Machine& m) {
  const Video& v = m.video;
  return std::to_string(v.cursor_col() + 1) + " " + std::to_string(v.cursor_row() + 1) +
         (v.cursor_visible() ? " shown " : " hidden ") + std::to_string(v.cursor_start() & 0x1F) + " " +
         std::to_string(v.cursor_end() & 0x1F) + "\n";
}

}  // namespace pc89
