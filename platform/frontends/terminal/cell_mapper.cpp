#include "platform/frontends/terminal/cell_mapper.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace pc89 {

char32_t BlockGlyph(BlockShape shape, unsigned bits) {
  if (shape == BlockShape::kQuadrants) {
    static const char32_t kQuad[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                       U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                       U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    return kQuad[bits & 15];
  }
  bits &= 63;
  // The sextant block leaves out the four patterns older blocks already have.
  if (bits == 0) return U' ';
  if (bits == 21) return U'\u258C';
  if (bits == 42) return U'\u2590';
  if (bits == 63) return U'\u2588';
  // Each pattern left out moves the later ones down by one: 22 gives 0x1FB00 + 20, and 43 gives
  // 0x1FB00 + 40.
  return 0x1FB00 + bits - 1 - (bits > 21) - (bits > 42);
}

void MapFrameToCells(const Frame& f, uint8_t background, int cols, int rows, BlockShape shape,
                     std::vector<TermCell>& out) {
  out.resize(static_cast<size_t>(cols) * rows);
  MapFrameRegion(f, background, cols, rows, shape, 0, 0, cols, rows, out.data());
}

namespace {
// The pixels [first, last) that sub-cell `q` of `count` covers across `size`
// pixels: a share of them when shrinking, and at least the one it falls on
// when growing, so every pixel is in some sub-cell.
void Span(int q, int count, int size, int& first, int& last) {
  first = static_cast<int>(static_cast<int64_t>(q) * size / count);
  last = std::max(first + 1, static_cast<int>(static_cast<int64_t>(q + 1) * size / count));
}

// The cell's glyph and colours from its lit sub-cells and its colour counts.
TermCell Cell(BlockShape shape, unsigned bits, const int* count, uint8_t background) {
  if (!bits) return TermCell{U' ', background, background};
  int fg = -1;
  for (int i = 0; i < 16; ++i)
    if (count[i] > 0 && (fg < 0 || count[i] > count[fg])) fg = i;
  return {BlockGlyph(shape, bits), static_cast<uint8_t>(fg), background};
}

// Where every sub-cell is the same whole number of pixels (the terminal at
// its usual sizes): no spans to work out, and a cell's row of four
// background pixels passed over at once.
void MapEvenRegion(const Frame& f, uint8_t background, int sub_w, int sub_h, int sub_rows, BlockShape shape, int c0,
                   int r0, int c1, int r1, int cols, TermCell* out) {
  const int cell_w = 2 * sub_w, cell_h = sub_rows * sub_h;
  const uint32_t blank4 = background * 0x01010101u;
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      int count[16] = {};
      unsigned bits = 0;
      for (int y = 0; y < cell_h; ++y) {
        const uint8_t* row = &f.pixels[static_cast<size_t>(r * cell_h + y) * f.width + static_cast<size_t>(c) * cell_w];
        if (cell_w == 4) {
          uint32_t four;
          std::memcpy(&four, row, 4);
          if (four == blank4) continue;
        }
        const unsigned sub_row = static_cast<unsigned>(y / sub_h) * 2;
        for (int x = 0; x < cell_w; ++x) {
          const uint8_t p = row[x];
          if (p == background) continue;
          ++count[p & 15];
          bits |= 1u << (sub_row + (x >= sub_w));
        }
      }
      out[static_cast<size_t>(r) * cols + c] = Cell(shape, bits, count, background);
    }
  }
}

}  // namespace

void MapFrameRegion(const Frame& f, uint8_t background, int cols, int rows, BlockShape shape, int c0, int r0, int c1,
                    int r1, TermCell* out) {
  const int sub_rows = shape == BlockShape::kQuadrants ? 2 : 3;
  if (c0 >= c1 || r0 >= r1) return;
  if (f.width % (2 * cols) == 0 && f.height % (sub_rows * rows) == 0)
    return MapEvenRegion(f, background, f.width / (2 * cols), f.height / (sub_rows * rows), sub_rows, shape, c0, r0,
                         c1, r1, cols, out);
  // The pixel columns of each sub-cell column, worked out once for all rows.
  std::vector<int> xs(static_cast<size_t>(c1 - c0) * 4);
  for (int c = c0; c < c1; ++c)
    for (int sx = 0; sx < 2; ++sx) {
      int* x = &xs[static_cast<size_t>(c - c0) * 4 + static_cast<size_t>(sx) * 2];
      Span(c * 2 + sx, cols * 2, f.width, x[0], x[1]);
    }
  for (int r = r0; r < r1; ++r) {
    int ys[3][2];
    for (int sy = 0; sy < sub_rows; ++sy) Span(r * sub_rows + sy, rows * sub_rows, f.height, ys[sy][0], ys[sy][1]);
    for (int c = c0; c < c1; ++c) {
      std::array<int, 16> count{};
      unsigned bits = 0;
      for (int sy = 0; sy < sub_rows; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
          const int* x = &xs[static_cast<size_t>(c - c0) * 4 + static_cast<size_t>(sx) * 2];
          for (int y = ys[sy][0]; y < ys[sy][1]; ++y) {
            const uint8_t* row = &f.pixels[static_cast<size_t>(y) * f.width];
            for (int px = x[0]; px < x[1]; ++px) {
              const uint8_t p = row[px];
              if (p == background) continue;
              ++count[p & 15];
              bits |= 1u << (sy * 2 + sx);
            }
          }
        }
      }
      out[static_cast<size_t>(r) * cols + c] = Cell(shape, bits, count.data(), background);
    }
  }
}

}  // namespace pc89
