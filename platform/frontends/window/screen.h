// The window and what is drawn in it: the CGA raster in the CGA's colours,
// scaled by the scaler's plan straight into the picture target (on X11 the
// display itself, else the window's surface). Only the rows that changed
// are scaled again and sent.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontends/window/picture_target.h"
#include "platform/frontends/window/scaler.h"
#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

class Screen {
 public:
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen();

  // Opens the window at its first size (or `w` x `h` when both are given);
  // SDL's video must be running. False, with the reason in `error`.
  bool Open(const std::string& title, std::string& error, int w = 0, int h = 0);
  void Close();
  // Takes the window off the screen, letting requests already sent about it
  // reach the display first (see screen.cpp).
  void Hide();

  // Shows a new frame.
  void Show(const Frame& f);
  // Draws the last frame again (the window was resized or uncovered).
  void Present();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  const ScalePlan& plan() const { return plan_; }

  // What the window shows now, row by row (for tests).
  bool ReadPixels(std::vector<Rgb>& out, int& w, int& h);

 private:
  // Shows the source rows [y0, y1) anew; `full`: the whole window.
  void Present(int y0, int y1, bool full);
  // Scales the source rows [y0, y1) into the target.
  void Scale(int y0, int y1);
  // Source row `y` scaled across, in the target's colours.
  const uint32_t* Line(int y);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<PictureTarget> target_;
  int win_w_ = 0, win_h_ = 0;       // the size the plan is for
  Frame frame_;                     // the raster shown
  ScalePlan plan_;
  std::vector<Tap> cols_, rows_;
  uint32_t colors_[16] = {};        // the CGA's colours as the target holds them
  // The last two source rows scaled across: a picture row blends at most two.
  std::vector<uint32_t> lines_[2];
  int line_y_[2] = {-1, -1};
  int next_line_ = 0;
};

}  // namespace pc89
