#include "platform/render/raster.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/charset/cp437.h"
#include "platform/machine/font.h"
#include "platform/machine/machine.h"

namespace pc89 {

namespace {

// The text cells [c0, c1) x [r0, r1), and the cursor where it is among them.
void RenderText(const Machine& m, Frame& f, int c0, int r0, int c1, int r1, RasterPhase phase) {
  const Video& v = m.video;
  for (int row = r0; row < r1; ++row) {
    for (int col = c0; col < c1; ++col) {
      const uint8_t ch = v.Char(col, row), attr = v.Attr(col, row);
      uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
      // With blinking on, bit 7 of the attribute is the blink and only 0-7 remain for the
      // background; with it off, the background has all 16 colours. Attribute 9Eh is yellow on 1,
      // and in the off phase the glyph is drawn in 1 too, so it vanishes.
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
  const int ccol = v.cursor_col(), crow = v.cursor_row();
  // The cursor is drawn after the cells, or they would cover it. Its lines are masked to 0-7 to
  // stay inside the cell: 6 to 7 fills the bottom two rows, and a start past the end draws
  // nothing.
  if (phase.cursor_on && v.cursor_visible() && ccol >= c0 && ccol < c1 && crow >= r0 && crow < r1) {
    const uint8_t fg = v.Attr(ccol, crow) & 0x0F;
    for (int line = start & 7; line <= (end & 7); ++line)
      for (int gx = 0; gx < 8; ++gx) f.pixels[static_cast<size_t>(crow * 8 + line) * f.width + ccol * 8 + gx] = fg;
  }
}

// Tests `clip` alone, not the frame, so the caller must pass a clip that lies within the frame.
void Plot(Frame& f, const Rect& clip, int x, int y, uint8_t c) {
  if (x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h)
    f.pixels[static_cast<size_t>(y) * f.width + x] = c;
}

// std::lround's answer (halves away from zero) without a library call for
// each of the marker's points, which were a good part of drawing it.
long RoundHalfAway(double v) {
  if (!(std::fabs(v) < 1e15)) return std::lround(v);
  const long whole = static_cast<long>(v);
  const double part = v - static_cast<double>(whole);  // exact: a double's fraction is a double
  return part >= 0.5 ? whole + 1 : part <= -0.5 ? whole - 1 : whole;
}

void Line(Frame& f, const Rect& clip, double x0, double y0, double x1, double y1, uint8_t c) {
  // Every point rounds to within a pixel of the ends' box: a side that
  // passes by the area drawn has nothing to plot in it.
  if (std::max(x0, x1) + 1 < clip.x || std::min(x0, x1) - 1 >= clip.x + clip.w || std::max(y0, y1) + 1 < clip.y ||
      std::min(y0, y1) - 1 >= clip.y + clip.h)
    return;
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    Plot(f, clip, static_cast<int>(RoundHalfAway(x0 + (x1 - x0) * t)),
         static_cast<int>(RoundHalfAway(y0 + (y1 - y0) * t)), c);
  }
}

// The marker's corners: a small triangle whose nose points along the heading.
struct Corners {
  double x[3], y[3];
};
Corners MarkerCorners(const TurtleMarker& t) {
  const double pi = 3.14159265358979323846;
  Corners c;
  // Heading 0 points up and degrees run clockwise, hence sine for x and minus cosine for y, which
  // grows downwards. At (160, 100) with heading 90 the nose is at (166, 100) and the other two
  // corners near (156, 103) and (156, 97).
  const double deg[3] = {static_cast<double>(t.heading), t.heading + 140.0, t.heading - 140.0};
  const double reach[3] = {6, 5, 5};
  for (int i = 0; i < 3; ++i) {
    const double a = deg[i] * pi / 180.0;
    c.x[i] = t.x + reach[i] * std::sin(a);
    c.y[i] = t.y - reach[i] * std::cos(a);
  }
  return c;
}

// The marker, only the pixels of it in `clip`.
void DrawMarker(Frame& f, const Rect& clip, const TurtleMarker& t, uint8_t color) {
  const Corners c = MarkerCorners(t);
  Line(f, clip, c.x[0], c.y[0], c.x[1], c.y[1], color);
  Line(f, clip, c.x[1], c.y[1], c.x[2], c.y[2], color);
  Line(f, clip, c.x[2], c.y[2], c.x[0], c.y[0], color);
}

// The pixels of `a` (on the screen), then the marker over them.
void RenderGraphics(const Machine& m, Frame& f, const Rect& a) {
  const auto colors = m.video.GraphicsColors();
  const uint8_t* vram = m.memory.Vram();
  for (int y = a.y; y < a.y + a.h; ++y) {
    const uint8_t* src = vram + GraphicsRowOffset(y);
    uint8_t* out = &f.pixels[static_cast<size_t>(y) * f.width];
    const int end = a.x + a.w;
    int x = a.x;
    for (; x < end && (x & 3); ++x) out[x] = colors[(src[x >> 2] >> (6 - 2 * (x & 3))) & 3];
    // Four pixels to a byte, a byte at a time.
    for (; x + 4 <= end; x += 4) {
      const uint8_t b = src[x >> 2];
      out[x] = colors[b >> 6];
      out[x + 1] = colors[(b >> 4) & 3];
      out[x + 2] = colors[(b >> 2) & 3];
      out[x + 3] = colors[b & 3];
    }
    for (; x < end; ++x) out[x] = colors[(src[x >> 2] >> (6 - 2 * (x & 3))) & 3];
  }
  if (m.video.marker().visible) DrawMarker(f, a, m.video.marker(), colors[3]);
}

// Glyph bitmaps packed in 64 bits, for reading text back off the graphics screen.
const std::unordered_map<uint64_t, int>& GlyphIndex() {
  static const std::unordered_map<uint64_t, int> index = [] {
    std::unordered_map<uint64_t, int> r;
    // Counts down so that the lowest code is stored last and wins a shared glyph.
    for (int c = 255; c >= 0; --c) {
      uint64_t bits = 0;
      // The top row ends in the highest byte, its left pixel in the highest bit; RecognizeCell
      // must pack in the same order.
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
  out.width = m.video.graphics() ? kGraphWidth : kTextCols * 8;
  out.height = m.video.graphics() ? kGraphHeight : kTextRows * 8;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  RenderArea(m, out, Rect{0, 0, out.width, out.height}, phase);
}

void RenderArea(const Machine& m, Frame& out, const Rect& area, RasterPhase phase) {
  const bool graphics = m.video.graphics();
  // The size is set by the time RenderFrame calls back here, so the two call each other once at
  // most.
  if (out.width != (graphics ? kGraphWidth : kTextCols * 8) || out.height != (graphics ? kGraphHeight : kTextRows * 8))
    return RenderFrame(m, out, phase);
  // An area may hang over the edges, as the marker's bounds do: x = -5 with a width of 14 leaves
  // pixels 0 to 8.
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.w, out.width), y1 = std::min(area.y + area.h, out.height);
  if (x0 >= x1 || y0 >= y1) return;
  // For text the first cell is rounded down and the end up: pixels 10 to 16 redraw cells 1 and 2,
  // that is pixels 8 to 23.
  if (graphics)
    RenderGraphics(m, out, Rect{x0, y0, x1 - x0, y1 - y0});
  else
    RenderText(m, out, x0 / 8, y0 / 8, (x1 + 7) / 8, (y1 + 7) / 8, phase);
}

// Corners from 10 to 16 give x = 9 and a width of 9, so pixels 9 to 17.
Rect TurtleMarkerBounds(const TurtleMarker& t) {
  // Each side's points round to between its ends' (a place far off the
  // screen is held near it, where it covers nothing of the screen).
  const Corners c = MarkerCorners(t);
  const auto at = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); };
  int x0 = at(c.x[0]), x1 = x0, y0 = at(c.y[0]), y1 = y0;
  for (int i = 1; i < 3; ++i) {
    x0 = std::min(x0, at(c.x[i]));
    x1 = std::max(x1, at(c.x[i]));
    y0 = std::min(y0, at(c.y[i]));
    y1 = std::max(y1, at(c.y[i]));
  }
  // A pixel more each way, for a point of a side rounded the other way.
  return Rect{x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3};
}

int RecognizeCell(const Machine& m, int col, int row, uint8_t* color) {
  uint8_t found = 0;
  uint64_t bits = 0;
  // Straight from video memory: a cell's row of eight pixels is two bytes.
  // A cell off the screen reads as colour 0, as its pixels do.
  const uint8_t* vram = m.memory.Vram();
  const bool on_screen = col >= 0 && row >= 0 && col < kGraphCols && row < kTextRows;
  for (int gy = 0; on_screen && gy < 8; ++gy) {
    const uint8_t* p = vram + GraphicsRowOffset(row * 8 + gy) + col * 2;
    const unsigned word = static_cast<unsigned>(p[0]) << 8 | p[1];
    for (int gx = 0; gx < 8; ++gx) {
      const uint8_t c = (word >> (14 - 2 * gx)) & 3;
      bits <<= 1;
      if (c == 0) continue;
      if (found && c != found) return -1;
      found = c;
      bits |= 1;
    }
  }
  if (color) *color = found;
  if (bits == 0) return ' ';  // most cells: no lookup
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
      // Cleared for each cell, since RecognizeCell leaves it alone when colours are mixed; such a
      // cell reads 00.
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

// Start and end keep five bits here, while RenderText draws with three, so a line of 8 or more is
// reported as set.
std::string ScreenCursor(const Machine& m) {
  const Video& v = m.video;
  return std::to_string(v.cursor_col() + 1) + " " + std::to_string(v.cursor_row() + 1) +
         (v.cursor_visible() ? " shown " : " hidden ") + std::to_string(v.cursor_start() & 0x1F) + " " +
         std::to_string(v.cursor_end() & 0x1F) + "\n";
}

}  // namespace pc89
