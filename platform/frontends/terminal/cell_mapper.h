// The graphics frame as character cells, for terminals without pixels. Each
// cell is split into sub-cells (2x2 quadrants or 2x3 sextants); a sub-cell is
// lit when any of its pixels differs from the background, so no one-pixel
// line is ever lost (an averaging renderer drops most of them), at any size:
// with fewer sub-cells than pixels each covers a share of them, with more,
// each shows the pixel it falls on. A cell shows two colours: the background
// and its most frequent other colour.
#pragma once
#include <vector>

#include "platform/frontends/terminal/screen_cells.h"
#include "platform/render/raster.h"

namespace pc89 {

enum class BlockShape { kQuadrants, kSextants };

// Maps `frame` (palette indices) onto `cols` x `rows` cells, row by row.
void MapFrameToCells(const Frame& frame, uint8_t background, int cols, int rows, BlockShape shape,
                     std::vector<TermCell>& out);
// The same for the cells of columns [c0, c1) and rows [r0, r1) only, in
// `out`, which holds all `cols` x `rows` cells.
void MapFrameRegion(const Frame& frame, uint8_t background, int cols, int rows, BlockShape shape, int c0, int r0, int c1,
                    int r1, TermCell* out);

// The block glyph for a pattern of lit sub-cells, bit i for sub-cell i in
// reading order (left to right, top to bottom).
char32_t BlockGlyph(BlockShape shape, unsigned bits);

}  // namespace pc89
