#include "platform/render/changes.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace pc89 {

namespace {

// Clean units between two changes of a row that still make one run: a
// rectangle is cheaper to send than two that close together.
constexpr int kGapUnits = 2;
// A run joins the rectangle above it while the rectangle stays at most
// twice the area of the runs in it, plus this many units.
constexpr int kSlackUnits = 8;

}  // namespace

const std::vector<Rect>& DirtyRegion::Update(const Machine& m, RasterPhase phase, Frame& raster) {
  const Video& v = m.video;
  const bool graphics = v.graphics();
  const bool cursor_on = phase.cursor_on && v.cursor_visible();
  rects_.clear();
  const bool full = !valid_ || v.mode() != mode_ || v.color_select() != color_select_;
  if (full) {
    RenderFrame(m, raster, phase);
    rects_.push_back(Rect{0, 0, raster.width, raster.height});
  } else {
    const Grid grid = graphics ? Grid{4, 1, kGraphRowBytes, kGraphHeight} : Grid{8, 8, kTextCols, kTextRows};
    if (grid.cols != grid_.cols || grid.rows != grid_.rows) {
      grid_ = grid;
      dirty_.assign(static_cast<size_t>(grid_.cols) * grid_.rows, 0);
      row_dirty_.assign(static_cast<size_t>(grid_.rows), 0);
      first_row_ = 1 << 30;
      last_row_ = -1;
    }
    if (m.memory.vram_generation() != vram_generation_) MarkVram(m);
    if (graphics) {
      if (!(v.marker() == marker_)) {
        if (marker_.visible) MarkPixels(TurtleMarkerBounds(marker_));
        if (v.marker().visible) MarkPixels(TurtleMarkerBounds(v.marker()));
      }
    } else {
      if (phase.blink_on != blink_on_ && v.blink_enabled())
        for (int row = 0; row < kTextRows; ++row)
          for (int col = 0; col < kTextCols; ++col)
            if (v.Attr(col, row) & 0x80) Mark(col, row);
      if (cursor_on != cursor_on_ ||
          (cursor_on && (v.cursor_col() != cursor_col_ || v.cursor_row() != cursor_row_ ||
                         v.cursor_start() != cursor_start_ || v.cursor_end() != cursor_end_))) {
        if (cursor_on_) Mark(cursor_col_, cursor_row_);
        if (cursor_on) Mark(v.cursor_col(), v.cursor_row());
      }
    }
    Collect();
    for (const Rect& r : rects_) RenderArea(m, raster, r, phase);
  }
  valid_ = true;
  mode_ = v.mode();
  color_select_ = v.color_select();
  blink_on_ = phase.blink_on;
  cursor_on_ = cursor_on;
  cursor_col_ = v.cursor_col();
  cursor_row_ = v.cursor_row();
  cursor_start_ = v.cursor_start();
  cursor_end_ = v.cursor_end();
  marker_ = v.marker();
  // MarkVram took in the rows that changed.
  if (full) std::memcpy(vram_.data(), m.memory.Vram(), vram_.size());
  vram_generation_ = m.memory.vram_generation();
  return rects_;
}

void DirtyRegion::MarkPixels(const Rect& r) {
  const int x0 = std::max(r.x, 0) / grid_.unit_w, y0 = std::max(r.y, 0) / grid_.unit_h;
  const int x1 = std::min((r.x + r.w + grid_.unit_w - 1) / grid_.unit_w, grid_.cols);
  const int y1 = std::min((r.y + r.h + grid_.unit_h - 1) / grid_.unit_h, grid_.rows);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Mark(x, y);
}

void DirtyRegion::MarkVram(const Machine& m) {
  const uint8_t* now = m.memory.Vram();
  uint8_t* was = vram_.data();
  // Each row that changed is marked and taken in: the copy is then of what
  // the raster shows, without copying the rest again.
  if (m.video.graphics()) {
    // Rows of one bank lie together: a block of them is compared at once,
    // and its rows only when it differs.
    constexpr int kBlockRows = 10;
    static_assert(kGraphHeight % (2 * kBlockRows) == 0);
    for (int bank = 0; bank < 2; ++bank) {
      for (int first = bank; first < kGraphHeight; first += 2 * kBlockRows) {
        const uint32_t block = GraphicsRowOffset(first);
        if (std::memcmp(now + block, was + block, kBlockRows * kGraphRowBytes) == 0) continue;
        for (int y = first; y < first + 2 * kBlockRows; y += 2) {
          const uint32_t off = GraphicsRowOffset(y);
          if (std::memcmp(now + off, was + off, kGraphRowBytes) == 0) continue;
          for (int b = 0; b < kGraphRowBytes; ++b)
            if (now[off + b] != was[off + b]) Mark(b, y);
          std::memcpy(was + off, now + off, kGraphRowBytes);
        }
      }
    }
    return;
  }
  constexpr int kRowBytes = kTextCols * 2;
  for (int row = 0; row < kTextRows; ++row) {
    const int off = row * kRowBytes;
    if (std::memcmp(now + off, was + off, kRowBytes) == 0) continue;
    for (int col = 0; col < kTextCols; ++col)
      if (now[off + 2 * col] != was[off + 2 * col] || now[off + 2 * col + 1] != was[off + 2 * col + 1]) Mark(col, row);
    std::memcpy(was + off, now + off, kRowBytes);
  }
}

void DirtyRegion::Collect() {
  std::vector<Open>& open = open_;
  open.clear();
  const auto close_before = [&](int row) {
    for (size_t i = 0; i < open.size();) {
      if (open[i].y1 >= row) {
        ++i;
        continue;
      }
      const Open& o = open[i];
      rects_.push_back(Rect{o.x0 * grid_.unit_w, o.y0 * grid_.unit_h, (o.x1 - o.x0) * grid_.unit_w,
                            (o.y1 - o.y0) * grid_.unit_h});
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
    }
  };
  // Only the rows between the first and the last marked can hold a run.
  const int first = first_row_, last = last_row_;
  first_row_ = 1 << 30;
  last_row_ = -1;
  for (int row = first; row <= last; ++row) {
    if (row_dirty_[static_cast<size_t>(row)]) {
      row_dirty_[static_cast<size_t>(row)] = 0;
      uint8_t* d = &dirty_[static_cast<size_t>(row) * grid_.cols];
      for (int col = 0; col < grid_.cols;) {
        if (!d[col]) {
          const void* next = std::memchr(d + col, 1, static_cast<size_t>(grid_.cols - col));
          if (!next) break;
          col = static_cast<int>(static_cast<const uint8_t*>(next) - d);
        }
        // A run: dirty units with at most kGapUnits clean ones between.
        const int a = col;
        int b = col + 1;
        for (int next = b; next < grid_.cols && next - b < kGapUnits + 1; ++next)
          if (d[next]) b = next + 1;
        std::fill(d + a, d + b, 0);  // the marks are read once
        col = b;
        bool joined = false;
        for (Open& o : open) {
          if (a > o.x1 + kGapUnits || b < o.x0 - kGapUnits) continue;
          const int x0 = std::min(a, o.x0), x1 = std::max(b, o.x1);
          const int used = o.area + (b - a);
          if ((x1 - x0) * (row + 1 - o.y0) > 2 * used + kSlackUnits) continue;
          o.x0 = x0;
          o.x1 = x1;
          o.y1 = row + 1;
          o.area = used;
          joined = true;
          break;
        }
        if (!joined) open.push_back(Open{a, b, row, row + 1, b - a});
      }
    }
    close_before(row + 1);
  }
  close_before(grid_.rows + 1);
}

std::vector<Rect> ChangedRects(const Frame& before, const Frame& after, int band) {
  std::vector<Rect> rects;
  if (before.width != after.width || before.height != after.height) {
    rects.push_back({0, 0, after.width, after.height});
    return rects;
  }
  const int w = after.width;
  for (int y0 = 0; y0 < after.height; y0 += band) {
    const int y1 = std::min(after.height, y0 + band);
    int x0 = w, x1 = 0;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* a = &before.pixels[static_cast<size_t>(y) * w];
      const uint8_t* b = &after.pixels[static_cast<size_t>(y) * w];
      int l = 0, r = w;
      while (l < r && a[l] == b[l]) ++l;
      if (l == r) continue;
      while (a[r - 1] == b[r - 1]) --r;
      x0 = std::min(x0, l), x1 = std::max(x1, r);
    }
    if (x0 >= x1) continue;
    Rect cur{x0, y0, x1 - x0, y1 - y0};
    // A band right under the last, overlapping or touching it across, joins it.
    if (!rects.empty()) {
      Rect& last = rects.back();
      if (last.y + last.h == y0 && x0 <= last.x + last.w && last.x <= x1) {
        const int l = std::min(last.x, x0), r = std::max(last.x + last.w, x1);
        last = {l, last.y, r - l, y1 - last.y};
        continue;
      }
    }
    rects.push_back(cur);
  }
  return rects;
}

Rect ChangedArea(const Frame& before, const Frame& after) {
  // Rows one at a time: the area is then as tight as the changes.
  int x0 = after.width, y0 = after.height, x1 = 0, y1 = 0;
  for (const Rect& r : ChangedRects(before, after, 1)) {
    x0 = std::min(x0, r.x), x1 = std::max(x1, r.x + r.w);
    y0 = std::min(y0, r.y), y1 = std::max(y1, r.y + r.h);
  }
  if (x0 >= x1) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pc89
