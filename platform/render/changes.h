// What changed in the picture, as rectangles of the CGA raster, for every
// front-end and file that sends only what changed. DirtyRegion follows the
// machine: what changed on the screen since it last drew it, the cells (text) or pixel runs (graphics) whose video
// memory differs from a copy of what was drawn, the cells a blink phase or
// the cursor changes, and the turtle marker's old and new places. So a
// blinking cursor or cell costs its cell, not the frame. A new mode or new
// colours, and the first frame, are the whole raster.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

class Machine;

class DirtyRegion {
 public:
  // Brings `raster` to what the machine shows with `phase`, drawing again
  // only what changed since the last call, and returns the rectangles of the
  // raster that changed: none when the picture is the same, one covering
  // the raster when all of it is new.
  const std::vector<Rect>& Update(const Machine& m, RasterPhase phase, Frame& raster);

 private:
  // The raster in units: a text cell, or four pixels of one graphics row
  // (a byte of video memory).
  struct Grid {
    int unit_w, unit_h, cols, rows;
  };
  void Mark(int col, int row) {
    dirty_[static_cast<size_t>(row) * grid_.cols + col] = 1;
    row_dirty_[static_cast<size_t>(row)] = 1;
    if (row < first_row_) first_row_ = row;
    if (row > last_row_) last_row_ = row;
  }
  // Marks the units under raster pixels `r`, clipped to the raster.
  void MarkPixels(const Rect& r);
  void MarkVram(const Machine& m);
  // Joins the marked units into rectangles, in raster pixels, and clears
  // the marks.
  void Collect();

  bool valid_ = false;
  // What the raster shows.
  int mode_ = -1;
  uint8_t color_select_ = 0;
  bool blink_on_ = true;
  bool cursor_on_ = false;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint8_t cursor_start_ = 0, cursor_end_ = 0;
  TurtleMarker marker_;
  uint64_t vram_generation_ = 0;
  std::array<uint8_t, kVramSize> vram_{};

  Grid grid_{};
  std::vector<uint8_t> dirty_, row_dirty_;
  int first_row_ = 1 << 30, last_row_ = -1;  // the rows marked, if any
  std::vector<Rect> rects_;
  // Rectangles still growing downwards while Collect runs, in units:
  // [x0, x1) x [y0, y1); `area`: of the runs in it.
  struct Open {
    int x0, x1, y0, y1, area;
  };
  std::vector<Open> open_;
};

// Where `after` differs from `before`, as rectangles over bands of `band`
// rows: each band's changed columns, a band joined to the one above when
// their columns overlap or touch. Frames of different sizes differ
// everywhere.
std::vector<Rect> ChangedRects(const Frame& before, const Frame& after, int band);
// The one rectangle that holds every pixel where `after` differs from
// `before` (of the same size); empty (w = 0) when none does.
Rect ChangedArea(const Frame& before, const Frame& after);

}  // namespace pc89
