// The graphics screen as character cells for terminals without pixels:
// 80s x 25s cells at scale s, of quadrant blocks (see cell_mapper.h), with
// the text written on the screen shown as text: each run of words written
// letter after letter from its first cell, so that it reads as words. The
// cells are kept from one redraw to the next: the blocks are worked out
// again only where video memory changed or the turtle marker's pixels are
// or were, the character read in an 8x8 cell only where its video memory
// changed, and a row's text is laid out again from what was read where
// either changed or the marker came near, so a redraw costs what changed.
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
  // returns all 80*scale x 25*scale of them, row by row. Of the machine
  // last updated from, only the blocks of video memory written since are
  // looked at (Memory::vram_block_generation).
  const std::vector<TermCell>& Update(const Machine& m, int scale = 1);
  // The next Update works out every cell.
  void Forget() { valid_ = false; }
  // How many 8x8 pixel cells (two character cells each) the last Update
  // worked out the blocks of again.
  int last_recomputed() const { return last_recomputed_; }
  // Per row of the cells Update returns, whether the last Update may have
  // changed any cell of it (every row after a fresh start).
  const std::vector<uint8_t>& changed_rows() const { return changed_rows_; }

 private:
  static constexpr int kCols = kGraphWidth / 8, kRows = kGraphHeight / 8;

  // What one 8x8 cell's video memory reads as (RecognizeCell's answer).
  struct Read {
    int16_t ch = ' ';
    uint8_t colour = 0;
  };

  void MarkMarker(const TurtleMarker& t);

  bool valid_ = false;
  int scale_ = 1;
  // The video memory last seen: whose, its generation and a copy.
  const Machine* source_ = nullptr;
  uint64_t vram_generation_ = 0;
  std::array<uint8_t, kVramSize> vram_{};
  std::array<uint8_t, 4> colors_{};
  TurtleMarker marker_;
  std::array<Read, kCols * kRows> read_{};
  std::array<bool, kCols * kRows> dirty_{};  // the blocks to work out again
  std::array<bool, kRows> touched_{};        // the rows to put together again
  std::array<bool, kRows> near_{};           // the rows the marker came near, showing or hiding text
  std::array<bool, kRows> has_text_{};       // the rows where something reads as text
  int last_recomputed_ = 0;
  Frame frame_;  // the graphics screen with the marker, as palette indices
  std::vector<TermCell> blocks_;  // the cells as blocks only, without the text
  std::vector<TermCell> cells_;
  std::vector<uint8_t> changed_rows_;
};

}  // namespace pc89
