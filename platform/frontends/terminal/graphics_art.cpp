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

// Over the blocks of one 8x8 cell (2s x s character cells at scale s), the
// character read there, if it is one a person would call text.
void TextOver(const Machine& m, const std::array<uint8_t, 4>& colors, int col, int row, int scale,
              std::vector<TermCell>& cells) {
  uint8_t colour = 0;
  const int ch = RecognizeCell(m, col, row, &colour);
  // Box-drawing and block glyphs, and the underscore, are more often a line
  // that happens to cross a cell exactly: those stay blocks.
  if (ch <= 0 || ch == ' ' || ch == '_' || ch == 255 || (ch >= 0xB0 && ch <= 0xDF)) return;
  // Where the marker passes over a character, its pixels are what counts.
  if (MarkerCoversText(m.video.marker(), col, row)) return;
  const int cols = kTextCols * scale;
  for (int r = 0; r < scale; ++r)
    for (int c = 0; c < 2 * scale; ++c)
      cells[static_cast<size_t>(row * scale + r) * cols + col * 2 * scale + c] = {U' ', colors[0], colors[0]};
  cells[static_cast<size_t>(row * scale) * cols + col * 2 * scale] = {kCp437ToUnicode[ch], colors[colour & 3], colors[0]};
}

}  // namespace

void GraphicsCells(const Machine& m, int scale, std::vector<TermCell>& out) {
  Frame frame;
  RenderFrame(m, frame);
  const auto colors = m.video.GraphicsColors();
  MapFrameToCells(frame, colors[0], kTextCols * scale, kTextRows * scale, BlockShape::kQuadrants, out);
  for (int row = 0; row < kGraphHeight / 8; ++row)
    for (int col = 0; col < kGraphWidth / 8; ++col) TextOver(m, colors, col, row, scale, out);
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
    for (int col = 0; col < kCols; ++col) {
      if (!dirty_[static_cast<size_t>(row * kCols + col)]) continue;
      MapFrameRegion(frame_, colors[0], kTextCols * scale, kTextRows * scale, BlockShape::kQuadrants, 2 * col * scale,
                     row * scale, 2 * (col + 1) * scale, (row + 1) * scale, cells_.data());
      TextOver(m, colors, col, row, scale, cells_);
    }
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
