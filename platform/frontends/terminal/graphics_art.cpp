#include "platform/frontends/terminal/graphics_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/charset/cp437.h"
#include "platform/frontends/terminal/cell_mapper.h"
#include "platform/machine/machine.h"

namespace pc89 {

namespace {

// How close the marker's centre comes to a cell for its pixels, rather than
// a character read there, to count; and the reach of its own pixels.
constexpr double kMarkerTextReach = 12;
constexpr double kMarkerDrawReach = 7;

bool MarkerCoversText(const TurtleMarker& t, int col, int row) {
  return t.visible && std::fabs(t.x - (col * 8 + 3.5)) < kMarkerTextReach &&
         std::fabs(t.y - (row * 8 + 3.5)) < kMarkerTextReach;
}

// Two hidden markers show the same, wherever they are.
bool SameMarker(const TurtleMarker& a, const TurtleMarker& b) { return a == b || (!a.visible && !b.visible); }

// The character read in one 8x8 cell, if it is one a person would call
// text (else 0), and its colour; `blank`: the cell is all background.
int TextAt(const Machine& m, int col, int row, uint8_t& colour, bool& blank) {
  colour = 0;
  const int ch = RecognizeCell(m, col, row, &colour);
  // Where the marker passes over a character, its pixels are what counts.
  const bool covered = MarkerCoversText(m.video.marker(), col, row);
  blank = ch == ' ' && !covered;
  // Box-drawing and block glyphs, and the underscore, are more often a line
  // that happens to cross a cell exactly: those stay blocks.
  if (ch <= 0 || ch == ' ' || ch == '_' || ch == 255 || (ch >= 0xB0 && ch <= 0xDF) || covered) return 0;
  return ch;
}

// The text of one row of 8x8 cells over its blocks. A character is half
// as wide as its 8x8 cell's character cells, so each run of words (single
// blanks between them) is written letter after letter from its first
// cell, and the rest of its cells are background: "Otra opcion" reads
// as it is written, not as "O t r a  o p c i o n". Returns whether the row
// has any text.
bool LayOutText(const Machine& m, const std::array<uint8_t, 4>& colors, int row, int scale,
                std::vector<TermCell>& cells) {
  constexpr int kCells = kGraphWidth / 8;
  int chars[kCells];
  uint8_t colour[kCells];
  bool blank[kCells];
  bool any = false;
  for (int col = 0; col < kCells; ++col) {
    chars[col] = TextAt(m, col, row, colour[col], blank[col]);
    any |= chars[col] != 0;
  }
  if (!any) return false;
  const int cols = kTextCols * scale;
  for (int col = 0; col < kCells;) {
    if (!chars[col]) {
      ++col;
      continue;
    }
    const int start = col;
    while (col < kCells && (chars[col] || (blank[col] && col + 1 < kCells && chars[col + 1]))) ++col;
    for (int r = 0; r < scale; ++r)
      for (int c = 2 * start * scale; c < 2 * col * scale; ++c)
        cells[static_cast<size_t>(row * scale + r) * cols + c] = {U' ', colors[0], colors[0]};
    for (int k = start; k < col; ++k) {
      TermCell& cell = cells[static_cast<size_t>(row * scale) * cols + 2 * start * scale + (k - start)];
      cell = chars[k] ? TermCell{kCp437ToUnicode[chars[k]], colors[colour[k] & 3], colors[0]}
                      : TermCell{U' ', colors[0], colors[0]};
    }
  }
  return true;
}

}  // namespace

void GraphicsCells(const Machine& m, int scale, std::vector<TermCell>& out) {
  Frame frame;
  RenderFrame(m, frame);
  const auto colors = m.video.GraphicsColors();
  MapFrameToCells(frame, colors[0], kTextCols * scale, kTextRows * scale, BlockShape::kQuadrants, out);
  for (int row = 0; row < kGraphHeight / 8; ++row) LayOutText(m, colors, row, scale, out);
}

const std::vector<TermCell>& GraphicsArt::Update(const Machine& m, int scale) {
  const Video& v = m.video;
  const auto colors = v.GraphicsColors();
  const TurtleMarker& t = v.marker();
  const uint8_t* vram = m.memory.Vram();
  if (!valid_ || colors != colors_ || scale != scale_) {
    dirty_.fill(true);
    scale_ = scale;
    frame_.width = kGraphWidth;
    frame_.height = kGraphHeight;
    frame_.pixels.resize(static_cast<size_t>(kGraphWidth) * kGraphHeight);
    cells_.resize(static_cast<size_t>(kTextCols) * kTextRows * scale * scale);
  } else {
    dirty_.fill(false);
    for (int y = 0; y < kGraphHeight; ++y) {
      // An 8x8 cell is two bytes of each of its pixel rows.
      const size_t off = GraphicsRowOffset(y);
      if (std::memcmp(vram + off, vram_.data() + off, kGraphRowBytes) == 0) continue;
      for (int col = 0; col < kCols; ++col)
        if (vram[off + 2 * col] != vram_[off + 2 * col] || vram[off + 2 * col + 1] != vram_[off + 2 * col + 1])
          dirty_[static_cast<size_t>(y / 8 * kCols + col)] = true;
    }
    if (!SameMarker(t, marker_)) {
      MarkNear(marker_);
      MarkNear(t);
    }
  }
  // A row with text, before or now, is laid out whole: a change of one
  // character moves the letters after it.
  for (int row = 0; row < kRows; ++row) {
    bool dirty = false, text = row_text_[static_cast<size_t>(row)];
    for (int col = 0; col < kCols && !(dirty && text); ++col) {
      if (!dirty_[static_cast<size_t>(row * kCols + col)]) continue;
      dirty = true;
      uint8_t colour;
      bool blank;
      text |= TextAt(m, col, row, colour, blank) != 0;
    }
    if (dirty && text) std::fill_n(dirty_.begin() + row * kCols, kCols, true);
  }
  std::memcpy(vram_.data(), vram, kVramSize);
  colors_ = colors;
  marker_ = t;
  valid_ = true;

  // The pixels of each run of changed cells in a row, the marker included.
  last_recomputed_ = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols;) {
      int end = col;
      while (end < kCols && dirty_[static_cast<size_t>(row * kCols + end)]) ++end;
      if (end > col) {
        RenderArea(m, frame_, Rect{col * 8, row * 8, (end - col) * 8, 8});
        last_recomputed_ += end - col;
      }
      col = end + 1;
    }
  }
  for (int row = 0; row < kRows; ++row) {
    bool dirty = false;
    for (int col = 0; col < kCols; ++col) {
      if (!dirty_[static_cast<size_t>(row * kCols + col)]) continue;
      dirty = true;
      MapFrameRegion(frame_, colors[0], kTextCols * scale, kTextRows * scale, BlockShape::kQuadrants, 2 * col * scale,
                     row * scale, 2 * (col + 1) * scale, (row + 1) * scale, cells_.data());
    }
    if (dirty) row_text_[static_cast<size_t>(row)] = LayOutText(m, colors, row, scale, cells_);
  }
  return cells_;
}

// Marks the cells where the marker at `t` shows or hides a character.
void GraphicsArt::MarkNear(const TurtleMarker& t) {
  if (!t.visible) return;
  if (!std::isfinite(t.x) || !std::isfinite(t.y)) {
    dirty_.fill(true);
    return;
  }
  const double reach = std::max(kMarkerTextReach + 4, kMarkerDrawReach);
  const double c0 = std::floor((t.x - reach) / 8), c1 = std::floor((t.x + reach) / 8);
  const double r0 = std::floor((t.y - reach) / 8), r1 = std::floor((t.y + reach) / 8);
  if (c1 < 0 || r1 < 0 || c0 >= kCols || r0 >= kRows) return;
  for (int row = static_cast<int>(std::max(r0, 0.0)); row <= static_cast<int>(std::min(r1, kRows - 1.0)); ++row)
    for (int col = static_cast<int>(std::max(c0, 0.0)); col <= static_cast<int>(std::min(c1, kCols - 1.0)); ++col)
      dirty_[static_cast<size_t>(row * kCols + col)] = true;
}

}  // namespace pc89
