// The window and what is drawn in it: the CGA raster in the CGA's colours,
// scaled to the window's 4:3 area by the scaler's plan into a streaming
// texture of that size, and shown with SDL2's software renderer (the
// quickest to start). Only the rows that changed are scaled again.
#pragma once
#include <SDL.h>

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
  // Scales the source rows [y0, y1) into the texture, and gives the
  // texture rows that changed; false when the texture could not be had.
  bool Scale(int y0, int y1, int& d0, int& d1);
  // Shows the source rows [y0, y1) anew; `full`: the whole window.
  void Present(int y0, int y1, bool full);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the picture at its size in the window
  bool keeps_picture_ = false;      // the renderer keeps what was drawn between frames
  Frame frame_;                     // the raster shown
  ScalePlan plan_;
  int tex_w_ = 0, tex_h_ = 0;
  std::vector<Tap> cols_, rows_;
  std::vector<uint32_t> lines_;     // each source row scaled across, ARGB
};

}  // namespace pc89
