// What changed at each display tick, drawn in the terminal.
#include "platform/frontends/terminal/terminal_frontend_impl.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"

namespace pc89 {

namespace {

constexpr int64_t kPixelFrameUs = 40'000;  // pixel images cost more: fewer of them

}  // namespace

// What the terminal should show now, written where it differs: the
// picture of the tick last due, drawn from the live run's copy.
void TerminalFrontend::Redraw(int64_t now, bool force) {
  force = force || frames_.force;
  if (!force && !live_.FrameDue(now)) {
    frames_.held = false;
    return;
  }
  if (!force && now < frames_.next_pixels && live_.picture().video.graphics() &&
      protocol_ != PixelProtocol::kNone) {
    // Shown when its time comes, at the latest.
    frames_.held = true;
    return;
  }
  frames_.held = false;
  frames_.force = false;
  const RasterPhase phase = live_.TakeFrame(now);
  const Machine& m = live_.picture();
  const Video& v = m.video;
  const bool pixels = v.graphics() && protocol_ != PixelProtocol::kNone;
  if (!TakeLayout(LayoutFor(v.graphics(), pixels), force)) return;
  const CellBox& box = layout_.box;
  frames_.drawn_at = now;
  if (!v.graphics()) {
    DrawText(m, phase.blink_on);
  } else if (pixels) {
    DrawPixels(m);
    frames_.next_pixels = now + kPixelFrameUs;
  } else {
    const std::vector<TermCell>& cells = art_.Update(m, layout_.scale);
    screen_.Draw(cells.data(), box.cols, box.rows, box.col, box.row, CursorState{}, art_.changed_rows().data());
  }
}

void TerminalFrontend::DrawText(const Machine& m, bool blink_on) {
  const Video& v = m.video;
  TextCells(m.memory.Vram(), v.blink_enabled(), blink_on, cells_.data());
  CursorState cursor;
  const CellBox& box = layout_.box;
  cursor.visible = v.cursor_visible();
  cursor.col = box.col + v.cursor_col();
  cursor.row = box.row + v.cursor_row();
  cursor.block = (v.cursor_end() & 7) - (v.cursor_start() & 7) >= 3;
  screen_.Draw(cells_.data(), kTextCols, kTextRows, box.col, box.row, cursor);
}

}  // namespace pc89
