// The window and what is drawn in it: the CGA raster in the CGA's colours,
// scaled by render's plan (render/scale.h) straight into the picture target (on X11 the
// display itself, else the window's surface). Only the rectangles of the
// raster that changed are scaled again and sent.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontends/window/picture_target.h"
#include "platform/render/scale.h"
#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

// The window's first size: 1600x1200 where the usable screen has room,
// else the largest 4:3 size that fits it (at least 320x240).
void InitialWindowSize(int usable_w, int usable_h, int& w, int& h);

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
  // The display has gone away: forgets the window without a word to SDL or
  // the display, whose memory is left to the process's end.
  void Abandon();
  SDL_Window* window() const { return window_; }

  // Shows `f`, of which only the rectangles `changed` differ from the frame
  // shown last; a frame of another size is shown whole.
  void Show(const Frame& f, const std::vector<Rect>& changed);
  // The same, for a frame drawn from `picture` in blink phases `phase`:
  // `picture` numbers everything the frame shows but its phases, and
  // changes whenever any of that does. A part drawn before for the same
  // picture in the same phases is shown again from what the display kept
  // of it (a blinking cell costs one request, nothing scaled or sent).
  void Show(const Frame& f, const std::vector<Rect>& changed, uint64_t picture, RasterPhase phase);
  // Shows again each of `changed` as drawn before for `picture` in
  // `phase`, from what the display kept; false, with nothing shown, unless
  // the display kept every one.
  bool ShowKept(const std::vector<Rect>& changed, uint64_t picture, RasterPhase phase);
  // Shows all of `f` (the window was resized or uncovered, or it is new).
  void Present(const Frame& f);
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  const ScalePlan& plan() const { return plan_; }

  // What the window shows now, row by row (for tests).
  bool ReadPixels(std::vector<Rgb>& out, int& w, int& h);

 private:
  void Draw(const Frame& f, const std::vector<Rect>& changed, bool keep, RasterPhase phase);
  // The part of the picture that source rectangle `r` draws on, in window
  // pixels; its first column and row in the picture from `dx0` and `dy0`.
  Rect Part(const Rect& r, int& dx0, int& dy0) const;
  // Scales the source rectangle `r` of `f` into the target.
  void Scale(const Frame& f, const Rect& r);
  void DropKept();
  // Source row `y` scaled across the picture's columns [d0, d1), in the
  // target's colours.
  const uint32_t* Line(const Frame& f, int y, int d0, int d1);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<PictureTarget> target_;
  int win_w_ = 0, win_h_ = 0;       // the size the plan is for
  int src_w_ = 0, src_h_ = 0;       // the raster's
  ScalePlan plan_;
  std::vector<Tap> cols_, rows_;
  uint32_t colors_[16] = {};        // the CGA's colours as the target holds them
  // The last two source rows scaled across: a picture row blends at most two.
  std::vector<uint32_t> lines_[2];
  int line_y_[2] = {-1, -1};
  int next_line_ = 0;
  // The parts the target keeps, drawn from kept_picture_.
  struct Kept {
    Rect source;
    RasterPhase phase;
    int id;
  };
  // The part kept for source rectangle `r` in `phase`; null when none is.
  const Kept* FindKept(const Rect& r, RasterPhase phase) const;
  std::vector<Kept> kept_;
  uint64_t kept_picture_ = 0;
  bool keeping_ = false;  // kept_picture_ holds
  int64_t kept_pixels_ = 0;
};

}  // namespace pc89
