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
// a character read there, to count.
constexpr double kMarkerTextReach = 12;

// The marker covers a character when its centre is that close across and
// down: the row is tested once, the cells across it each.
bool MarkerNearRow(const TurtleMarker& t, int row) {
  return t.visible && std::fabs(t.y - (row * 8 + 3.5)) < kMarkerTextReach;
}
bool MarkerNearCol(const TurtleMarker& t, int col) { return std::fabs(t.x - (col * 8 + 3.5)) < kMarkerTextReach; }

// Two hidden markers show the same, wherever they are.
bool SameMarker(const TurtleMarker& a, const TurtleMarker& b) { return a == b || (!a.visible && !b.visible); }

// What a row of 8x8 cells shows as text: for each cell the character a
// person would call text (else 0) and its colour, and whether the cell is
// all background.
struct RowText {
  int chars[kGraphCols];
  uint8_t colour[kGraphCols];
  bool blank[kGraphCols];
  bool any = false;
};

// Whether a character read in a cell is shown as text. Box-drawing and block
// glyphs, and the underscore, are more often a line that happens to cross a
// cell exactly: those stay blocks.
bool ShownAsText(int ch) { return !(ch <= 0 || ch == ' ' || ch == '_' || ch == 255 || (ch >= 0xB0 && ch <= 0xDF)); }

// One cell of a row from what its video memory reads as (`ch`, RecognizeCell's
// answer, and its colour). Where the marker passes over a character
// (`covered`), its pixels are what counts.
void TakeCell(RowText& text, int col, int ch, uint8_t colour, bool covered) {
  text.colour[col] = colour;
  text.blank[col] = ch == ' ' && !covered;
  const bool none = !ShownAsText(ch) || covered;
  text.chars[col] = none ? 0 : ch;
  text.any |= !none;
}

// The text of one row of 8x8 cells over its blocks. A character is half
// as wide as its 8x8 cell's character cells, so each run of words (single
// blanks between them) is written letter after letter from its first
// cell, and the rest of its cells are background: "Otra opcion" reads
// as it is written, not as "O t r a  o p c i o n".
void LayOutText(const RowText& text, const std::array<uint8_t, 4>& colors, int row, int scale,
                std::vector<TermCell>& cells) {
  constexpr int kCells = kGraphWidth / 8;
  if (!text.any) return;
  const int* chars = text.chars;
  const int cols = kTextCols * scale;
  for (int col = 0; col < kCells;) {
    if (!chars[col]) {
      ++col;
      continue;
    }
    const int start = col;
    while (col < kCells && (chars[col] || (text.blank[col] && col + 1 < kCells && chars[col + 1]))) ++col;
    for (int r = 0; r < scale; ++r)
      for (int c = 2 * start * scale; c < 2 * col * scale; ++c)
        cells[static_cast<size_t>(row * scale + r) * cols + c] = {U' ', colors[0], colors[0]};
    for (int k = start; k < col; ++k) {
      TermCell& cell = cells[static_cast<size_t>(row * scale) * cols + 2 * start * scale + (k - start)];
      cell = chars[k] ? TermCell{kCp437ToUnicode[chars[k]], colors[text.colour[k] & 3], colors[0]}
                      : TermCell{U' ', colors[0], colors[0]};
    }
  }
}

}  // namespace

void GraphicsCells(const Machine& m, int scale, std::vector<TermCell>& out) {
  Frame frame;
  RenderFrame(m, frame);
  const auto colors = m.video.GraphicsColors();
  MapFrameToCells(frame, colors[0], kTextCols * scale, kTextRows * scale, BlockShape::kQuadrants, out);
  for (int row = 0; row < kGraphHeight / 8; ++row) {
    RowText text;
    const bool near = MarkerNearRow(m.video.marker(), row);
    for (int col = 0; col < kGraphCols; ++col) {
      uint8_t colour = 0;
      const int ch = RecognizeCell(m, col, row, &colour);
      TakeCell(text, col, ch, colour, near && MarkerNearCol(m.video.marker(), col));
    }
    LayOutText(text, colors, row, scale, out);
  }
}

const std::vector<TermCell>& GraphicsArt::Update(const Machine& m, int scale) {
  const Video& v = m.video;
  const auto colors = v.GraphicsColors();
  const TurtleMarker& t = v.marker();
  const uint8_t* vram = m.memory.Vram();
  // The cells whose video memory changed: their blocks and what they read as.
  std::array<bool, kCols * kRows> written{};
  const bool afresh = !valid_ || colors != colors_ || scale != scale_;
  dirty_.fill(afresh);
  touched_.fill(afresh);
  near_.fill(false);
  if (afresh) {
    written.fill(true);
    scale_ = scale;
    frame_.width = kGraphWidth;
    frame_.height = kGraphHeight;
    frame_.pixels.resize(static_cast<size_t>(kGraphWidth) * kGraphHeight);
    blocks_.resize(static_cast<size_t>(kTextCols) * kTextRows * scale * scale);
    cells_.resize(blocks_.size());
    std::memcpy(vram_.data(), vram, kVramSize);
  } else if (&m != source_ || m.memory.vram_generation() != vram_generation_) {
    // Only the rows in the blocks written since the last Update of this
    // machine can differ.
    std::array<bool, kGraphHeight> rows{};
    if (&m != source_) {
      rows.fill(true);
    } else {
      constexpr uint32_t kBank = 0x2000, kBankRows = static_cast<uint32_t>(kGraphHeight / 2);
      constexpr uint32_t kRowBytes = static_cast<uint32_t>(kGraphRowBytes);
      for (uint32_t b = 0; b < kVramSize; b += kVramBlock) {
        if (m.memory.vram_block_generation(b) <= vram_generation_) continue;
        const uint32_t bank = b / kBank, first = b % kBank / kRowBytes;
        if (first >= kBankRows) continue;  // the bank's last bytes, which no row shows
        const uint32_t last = std::min((b % kBank + kVramBlock - 1) / kRowBytes, kBankRows - 1);
        for (uint32_t r = first; r <= last; ++r) rows[2 * r + bank] = true;
      }
    }
    for (int y = 0; y < kGraphHeight; ++y) {
      // An 8x8 cell is two bytes of each of its pixel rows.
      const size_t off = GraphicsRowOffset(y);
      if (!rows[static_cast<size_t>(y)] || std::memcmp(vram + off, vram_.data() + off, kGraphRowBytes) == 0) continue;
      // Eight bytes (four cells) at a time, most of them alike.
      for (int col = 0; col < kCols; col += 4) {
        uint64_t now, was;
        std::memcpy(&now, vram + off + 2 * col, 8);
        std::memcpy(&was, vram_.data() + off + 2 * col, 8);
        if (now == was) continue;
        for (int c = col; c < col + 4; ++c)
          if (vram[off + 2 * c] != vram_[off + 2 * c] || vram[off + 2 * c + 1] != vram_[off + 2 * c + 1])
            written[static_cast<size_t>(y / 8 * kCols + c)] = true;
      }
      std::memcpy(vram_.data() + off, vram + off, kGraphRowBytes);
      touched_[static_cast<size_t>(y / 8)] = true;
    }
  }
  if (!afresh && !SameMarker(t, marker_)) {
    MarkMarker(marker_);
    MarkMarker(t);
  }
  // What the changed cells read as, from the rows whose video memory changed.
  for (int row = 0; row < kRows; ++row) {
    if (!touched_[static_cast<size_t>(row)]) continue;
    bool read = false;
    for (int col = 0; col < kCols; ++col) {
      const size_t i = static_cast<size_t>(row * kCols + col);
      if (!written[i]) continue;
      Read& r = read_[i];
      r.colour = 0;
      r.ch = static_cast<int16_t>(RecognizeCell(m, col, row, &r.colour));
      dirty_[i] = true;
      read = true;
    }
    if (!read) continue;
    bool text = false;
    for (int col = 0; col < kCols && !text; ++col) text = ShownAsText(read_[static_cast<size_t>(row * kCols + col)].ch);
    has_text_[static_cast<size_t>(row)] = text;
  }
  colors_ = colors;
  marker_ = t;
  valid_ = true;
  source_ = &m;
  vram_generation_ = m.memory.vram_generation();

  // The blocks of each run of changed cells in a row, with the rows below
  // changed in the same columns (the marker's few rows, drawn at once).
  const int cols = kTextCols * scale, rows = kTextRows * scale;
  const auto all_dirty = [&](int row, int col, int end) {
    for (int c = col; c < end; ++c)
      if (!dirty_[static_cast<size_t>(row * kCols + c)]) return false;
    return true;
  };
  last_recomputed_ = 0;
  for (int row = 0; row < kRows; ++row) {
    if (!touched_[static_cast<size_t>(row)]) continue;  // a cell to work out touches its row
    for (int col = 0; col < kCols;) {
      int end = col;
      while (end < kCols && dirty_[static_cast<size_t>(row * kCols + end)]) ++end;
      if (end > col) {
        int below = row + 1;
        while (below < kRows && all_dirty(below, col, end)) ++below;
        RenderArea(m, frame_, Rect{col * 8, row * 8, (end - col) * 8, (below - row) * 8});
        MapFrameRegion(frame_, colors[0], cols, rows, BlockShape::kQuadrants, 2 * col * scale, row * scale,
                       2 * end * scale, below * scale, blocks_.data());
        for (int r = row + 1; r < below; ++r)
          std::fill_n(dirty_.begin() + r * kCols + col, end - col, false);
        last_recomputed_ += (end - col) * (below - row);
      }
      col = end + 1;
    }
  }
  // Each row touched, put together again: its blocks, and its text over them.
  // A row the marker only came near changes only where it holds text.
  changed_rows_.assign(static_cast<size_t>(rows), 0);
  for (int row = 0; row < kRows; ++row) {
    const size_t r = static_cast<size_t>(row);
    if (!touched_[r] && !(near_[r] && has_text_[r])) continue;
    const size_t first = static_cast<size_t>(row * scale) * cols, count = static_cast<size_t>(scale) * cols;
    std::copy_n(blocks_.begin() + static_cast<std::ptrdiff_t>(first), count,
                cells_.begin() + static_cast<std::ptrdiff_t>(first));
    RowText text;
    const bool near = MarkerNearRow(t, row);
    for (int col = 0; col < kCols; ++col) {
      const Read& r = read_[static_cast<size_t>(row * kCols + col)];
      TakeCell(text, col, r.ch, r.colour, near && MarkerNearCol(t, col));
    }
    LayOutText(text, colors, row, scale, cells_);
    std::fill_n(changed_rows_.begin() + row * scale, scale, 1);
  }
  return cells_;
}

// Marks the cells the marker at `t` draws on, and the rows where it shows
// or hides a character.
void GraphicsArt::MarkMarker(const TurtleMarker& t) {
  if (!t.visible) return;
  if (!std::isfinite(t.x) || !std::isfinite(t.y)) {
    dirty_.fill(true);
    touched_.fill(true);
    return;
  }
  const auto mark = [](double lo, double hi, int limit, int& first, int& last) {
    first = static_cast<int>(std::max(std::floor(lo / 8), 0.0));
    last = static_cast<int>(std::min(std::floor(hi / 8), limit - 1.0));
    return first <= last;
  };
  int c0, c1, r0, r1;
  const Rect b = TurtleMarkerBounds(t);
  if (mark(b.x, b.x + b.w - 1, kCols, c0, c1) && mark(b.y, b.y + b.h - 1, kRows, r0, r1))
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) dirty_[static_cast<size_t>(row * kCols + col)] = true;
      touched_[static_cast<size_t>(row)] = true;
    }
  // A character counts as covered within kMarkerTextReach of its centre.
  if (mark(t.y - kMarkerTextReach - 4, t.y + kMarkerTextReach + 4, kRows, r0, r1))
    for (int row = r0; row <= r1; ++row) near_[static_cast<size_t>(row)] = true;
}

}  // namespace pc89
