/*
 * Draws the picture into the window's own SDL surface and sends only the bands written. A
 * successful Begin takes the surface, locks it if needed and must be matched by End, which unlocks
 * and sends it. In between, Row lends a place to write one row: the surface itself when its pixels
 * are four whole bytes, else a scratch row in ARGB. That scratch row reaches the surface at the
 * next Row or at End, so a pointer from Row is good only until then.
 */
#include "platform/frontends/window/picture_target.h"

namespace pc89 {

namespace {

// 32 bits a pixel, each channel a whole byte: blending byte by byte is right.
bool BytewiseFormat(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && (f->Amask == 0 || f->Aloss == 0);
}

class SurfaceTarget final : public PictureTarget {
 public:
  explicit SurfaceTarget(SDL_Window* window) : window_(window) {}

  bool Begin(int& w, int& h, bool& lost, bool) override {
    // SDL makes the surface anew after a resize.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)) return false;
    // The first frame counts as lost too, since surface_ is still null.
    lost = s != surface_ || s->w != w_ || s->h != h_;
    surface_ = s;
    w = w_ = s->w;
    h = h_ = s->h;
    direct_ = BytewiseFormat(s->format);
    rows_.clear();
    pending_ = -1;
    return true;
  }

  uint32_t Color(const Rgb& c) const override {
    // Other formats are drawn in ARGB and converted row by row.
    return direct_ ? SDL_MapRGBA(surface_->format, c.r, c.g, c.b, 255)
                   : 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  }

  void ClearAround(const Rect& p) override {
    // Above and below run the full width; left and right fill only the picture's height, so the
    // four do not overlap.
    const SDL_Rect sides[4] = {{0, 0, w_, p.y}, {0, p.y + p.h, w_, h_ - p.y - p.h}, {0, p.y, p.x, p.h},
                               {p.x + p.w, p.y, w_ - p.x - p.w, p.h}};
    SDL_FillRects(surface_, sides, 4, SDL_MapRGB(surface_->format, 0, 0, 0));
  }

  uint32_t* Row(const Rect& p, int y) override {
    // The scratch row is about to be reused, so the row before it must reach the surface first.
    Convert();
    // A row just below the last band with the same columns extends it, otherwise a new band starts
    // at height 0. Rows 10, 11 and 12 of one part thus become a single rectangle 3 high.
    if (rows_.empty() || y != rows_.back().y + rows_.back().h || p.x != rows_.back().x || p.w != rows_.back().w)
      rows_.push_back(SDL_Rect{p.x, y, p.w, 0});
    ++rows_.back().h;
    // The pitch is in bytes and may exceed the row's pixels, so rows are found by it and not by
    // the width.
    uint8_t* line = static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
    if (direct_) return reinterpret_cast<uint32_t*>(line) + p.x;
    row_.resize(static_cast<size_t>(p.w));
    pending_ = y;
    pending_rect_ = p;
    return row_.data();
  }

  void End(bool all) override {
    // The last scratch row has no later Row to convert it, and it must be written while the
    // surface is still locked.
    Convert();
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (all)
      SDL_UpdateWindowSurface(window_);
    else if (!rows_.empty())
      SDL_UpdateWindowSurfaceRects(window_, rows_.data(), static_cast<int>(rows_.size()));
  }

  // When this fails `out` is left as it was, though `w` and `h` may already be set.
  bool Read(std::vector<Rgb>& out, int& w, int& h) override {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    w = s->w;
    h = s->h;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    const int rc = SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                     argb.data(), w * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (rc != 0) return false;
    out.resize(argb.size());
    for (size_t i = 0; i < argb.size(); ++i)
      out[i] = Rgb{static_cast<uint8_t>(argb[i] >> 16), static_cast<uint8_t>(argb[i] >> 8),
                   static_cast<uint8_t>(argb[i])};
    return true;
  }

 private:
  // The row drawn in ARGB, into the surface's own format.
  void Convert() {
    if (pending_ < 0) return;
    uint8_t* line = static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(pending_) * surface_->pitch;
    SDL_ConvertPixels(pending_rect_.w, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), pending_rect_.w * 4,
                      surface_->format->format, line + pending_rect_.x * surface_->format->BytesPerPixel,
                      surface_->pitch);
    pending_ = -1;
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int w_ = 0, h_ = 0;
  bool direct_ = false;
  std::vector<SDL_Rect> rows_;  // the bands written this frame
  std::vector<uint32_t> row_;
  int pending_ = -1;
  Rect pending_rect_;
};

}  // namespace

std::unique_ptr<PictureTarget> MakeSurfaceTarget(SDL_Window* window) {
  // Tests for a surface up front, so that the caller gets null here instead of a target whose
  // Begin fails.
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfaceTarget>(window);
}

}  // namespace pc89
