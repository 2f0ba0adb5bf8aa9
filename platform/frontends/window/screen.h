// The window and what is drawn in it: the CGA raster in the CGA's colours,
// scaled by the scaler's plan straight into the window's own surface, so
// that the picture is held once, at the window's size. Only the rows that
// changed are scaled again and sent to the display.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // Scales the source rows [y0, y1) into the surface; gives the picture's
  // rows that changed.
  void Scale(SDL_Surface* s, int y0, int y1, int& d0, int& d1);
  // Source row `y` scaled across, in the surface's format.
  const uint32_t* Line(int y);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the one the picture was last drawn into
  int surface_w_ = 0, surface_h_ = 0;
  Frame frame_;                     // the raster shown
  ScalePlan plan_;
  std::vector<Tap> cols_, rows_;
  uint32_t colors_[16] = {};        // the CGA's colours in the surface's format
  bool direct_ = false;             // the surface is 32-bit with 8-bit channels
  // The last two source rows scaled across (a picture row blends at most
  // two), and a picture row for surfaces of other formats.
  std::vector<uint32_t> lines_[2], row_;
  int line_y_[2] = {-1, -1};
  int next_line_ = 0;
};

}  // namespace pc89
