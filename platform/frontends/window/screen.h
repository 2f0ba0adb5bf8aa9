// The window and what is drawn in it: the CGA raster uploaded to a streaming
// texture in the CGA's colours and scaled to the window's 4:3 area by the
// scaler's plan, with SDL2's software renderer (the quickest to start).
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

  // Shows a new frame.
  void Show(const Frame& f);
  // Draws the last frame again (the window was resized or uncovered).
  void Present();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  uint32_t window_id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  const ScalePlan& plan() const { return plan_; }

  // What the window shows now, row by row (for tests).
  bool ReadPixels(std::vector<Rgb>& out, int& w, int& h);

 private:
  bool EnsureTexture(SDL_Texture*& t, int access, int w, int h, SDL_ScaleMode mode);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* raster_ = nullptr;  // the native raster
  SDL_Texture* blown_ = nullptr;   // the whole-pixel prescale, smoothed to size
  int raster_w_ = 0, raster_h_ = 0;
  ScalePlan plan_;
};

}  // namespace pc89
