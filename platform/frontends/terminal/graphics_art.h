// The graphics screen as character cells for terminals without pixels:
// 80s x 25s cells at scale s, of quadrant blocks (see cell_mapper.h), with
// the text written on the screen shown as text: each run of words written
// letter after letter from its first cell, so that it reads as words. The cells are kept from one redraw to the next
// and only those whose video memory changed, or that the turtle marker
// reaches, are worked out again, so a redraw costs what changed.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/frontends/terminal/screen_cells.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

class Machine;

// Every cell worked out afresh; what GraphicsArt always agrees with.
void GraphicsCells(const Machine& m, int scale, std::vector<TermCell>& out);

class GraphicsArt {
 public:
  // Brings the cells up to date with the graphics screen of `m` at `scale`;
  // returns all 80*scale x 25*scale of them, row by row.
  const std::vector<TermCell>& Update(const Machine& m, int scale = 1);
  // The next Update works out every cell.
  void Forget() { valid_ = false; }
  // How many 8x8 pixel cells (two character cells each) the last Update
  // worked out again.
  int last_recomputed() const { return last_recomputed_; }

 private:
  static constexpr int kCols = kGraphWidth / 8, kRows = kGraphHeight / 8;

  void MarkNear(const TurtleMarker& t);

  bool valid_ = false;
  int scale_ = 1;
  std::array<uint8_t, kVramSize> vram_{};
  std::array<uint8_t, 4> colors_{};
  TurtleMarker marker_;
  std::array<bool, kCols * kRows> dirty_{};
  std::array<bool, kRows> row_text_{};  // the row had text at the last Update
  int last_recomputed_ = 0;
  Frame frame_;  // the graphics screen with the marker, as palette indices
  std::vector<TermCell> cells_;
};

}  // namespace pc89
