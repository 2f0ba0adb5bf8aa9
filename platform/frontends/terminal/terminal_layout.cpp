// Where the picture goes in the terminal, and the notices around it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/frontends/player.h"
#include "platform/frontends/terminal/pixel_protocols.h"
#include "platform/frontends/terminal/terminal_frontend_impl.h"

namespace pc89 {

namespace {

constexpr int kSixelLimit = 1000;  // what xterm takes unless it says more

}  // namespace

// Where the picture goes in the terminal as it is now.
TerminalFrontend::Layout TerminalFrontend::LayoutFor(bool graphics, bool pixels) const {
  Layout l;
  l.graphics = graphics;
  l.pixels = pixels;
  const int cols = screen_.cols(), rows = screen_.rows();
  l.too_small = cols < kTextCols || rows < kTextRows;
  if (l.too_small) return l;
  if (pixels) {
    // The whole terminal but its last line, so the image never scrolls
    // it, within what the terminal takes: its window as it told it, else
    // its cells.
    int max_w = cell_w_ * cols, max_h = cell_h_ * (rows - 1);
    if (window_w_ > 0 && window_h_ > cell_h_) max_w = window_w_, max_h = window_h_ - cell_h_;
    if (protocol_ == PixelProtocol::kSixel) {
      max_w = std::min(max_w, replies_.sixel_width > 0 ? replies_.sixel_width : kSixelLimit);
      max_h = std::min(max_h, replies_.sixel_height > 0 ? replies_.sixel_height : kSixelLimit);
    }
    PixelPictureSize(max_w, max_h, l.width, l.height);
    l.box = Centre(cols, rows - 1, (l.width + cell_w_ - 1) / cell_w_, (l.height + cell_h_ - 1) / cell_h_);
  } else if (graphics) {
    l.scale = GraphicsScale(cols, rows);
    l.box = Centre(cols, rows, kTextCols * l.scale, kTextRows * l.scale);
  } else {
    l.box = Centre(cols, rows, kTextCols, kTextRows);
  }
  return l;
}

// Starts from a blank terminal when the kind of picture changes; false
// while the terminal is too small for any (its notice is shown instead).
bool TerminalFrontend::TakeLayout(const Layout& layout, bool force) {
  if (force || !(layout == layout_)) {
    if (layout_.pixels && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
    screen_.Invalidate();
    screen_.Blank();
    status_.clear();
    layout_ = layout;
    shown_frame_.pixels.clear();  // the next image is sent whole
    if (layout.too_small) ShowTooSmall();
  }
  return !layout.too_small;
}

// The size of a character cell and of the window in pixels, for the
// pixel images: as the terminal answered (XTWINOPS), else as the kernel
// has it, else 8x16 cells.
void TerminalFrontend::ReadCellPixels() {
  winsize ws{};
  cell_w_ = 8, cell_h_ = 16;
  window_w_ = replies_.window_width, window_h_ = replies_.window_height;
  const bool kernel = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row;
  if (replies_.cell_width > 0 && replies_.cell_height > 0) {
    cell_w_ = replies_.cell_width, cell_h_ = replies_.cell_height;
  } else if (kernel && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    cell_w_ = std::max(1, ws.ws_xpixel / ws.ws_col);
    cell_h_ = std::max(1, ws.ws_ypixel / ws.ws_row);
  } else if (window_w_ > 0 && window_h_ > 0 && kernel) {
    cell_w_ = std::max(1, window_w_ / ws.ws_col);
    cell_h_ = std::max(1, window_h_ / ws.ws_row);
  }
}

void TerminalFrontend::ShowTooSmall() {
  const std::string text = "The PC screen needs a terminal of 80x25; this one is " + std::to_string(screen_.cols()) +
                           "x" + std::to_string(screen_.rows()) +
                           ". Make it larger to see the screen: the program goes on meanwhile.";
  const std::vector<std::string> lines = WrapWords(text, screen_.cols());
  for (size_t row = 0; row < lines.size() && static_cast<int>(row) < screen_.rows(); ++row)
    screen_.Message(static_cast<int>(row), lines[row]);
}

// A recording's playing: its status on the line under the picture, where
// the terminal has one.
void TerminalFrontend::ShowStatus(const Machine& m) {
  if (!player_ || layout_.too_small) return;
  const int row = layout_.box.row + layout_.box.rows;
  if (row >= screen_.rows()) return;
  std::string text = player_->Status(m);
  if (!player_->taken_over()) text += "    Space pause  + - speed  . step  > skip 10 s  q stop";
  if (text == status_) return;
  status_ = text;
  screen_.Message(row, text);
}

}  // namespace pc89
