#include "platform/frontends/window/screen.h"

#include <algorithm>

namespace pc89 {

namespace {
// Room left for the window's frame and title bar.
constexpr int kDecorationH = 48;
}

Screen::~Screen() { Close(); }

bool Screen::Open(const std::string& title, std::string& error, int w, int h) {
  if (w <= 0 || h <= 0) {
    SDL_Rect usable{0, 0, 1600, 1200 + kDecorationH};
    SDL_GetDisplayUsableBounds(0, &usable);
    InitialWindowSize(usable.w, usable.h - kDecorationH, w, h);
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  return true;
}

void Screen::Close() {
  if (blown_) SDL_DestroyTexture(blown_);
  if (raster_) SDL_DestroyTexture(raster_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  blown_ = raster_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  raster_w_ = raster_h_ = 0;
}

bool Screen::EnsureTexture(SDL_Texture*& t, int access, int w, int h, SDL_ScaleMode mode) {
  int tw = 0, th = 0;
  if (t && SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) == 0 && tw == w && th == h) return true;
  if (t) SDL_DestroyTexture(t);
  t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
  if (!t) return false;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, mode);
  return true;
}

void Screen::Show(const Frame& f) {
  if (!renderer_) return;
  if (!EnsureTexture(raster_, SDL_TEXTUREACCESS_STREAMING, f.width, f.height, SDL_ScaleModeNearest)) return;
  raster_w_ = f.width;
  raster_h_ = f.height;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(raster_, nullptr, &pixels, &pitch) != 0) return;
  uint32_t argb[16];
  for (int i = 0; i < 16; ++i)
    argb[i] = 0xFF000000u | uint32_t{kCgaPalette[i].r} << 16 | uint32_t{kCgaPalette[i].g} << 8 | kCgaPalette[i].b;
  for (int y = 0; y < f.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    const uint8_t* src = &f.pixels[static_cast<size_t>(y) * f.width];
    for (int x = 0; x < f.width; ++x) row[x] = argb[src[x] & 15];
  }
  SDL_UnlockTexture(raster_);
  Present();
}

void Screen::Present() {
  if (!renderer_ || !raster_) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  plan_ = PlanScale(raster_w_, raster_h_, ow, oh);
  const SDL_Rect dest{plan_.dest.x, plan_.dest.y, plan_.dest.w, plan_.dest.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Texture* source = raster_;
  if (plan_.smooth && EnsureTexture(blown_, SDL_TEXTUREACCESS_TARGET, raster_w_ * plan_.prescale_x,
                                    raster_h_ * plan_.prescale_y, SDL_ScaleModeLinear)) {
    SDL_SetRenderTarget(renderer_, blown_);
    SDL_RenderCopy(renderer_, raster_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = blown_;
  }
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void Screen::ToggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Screen::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Screen::ReadPixels(std::vector<Rgb>& out, int& w, int& h) {
  if (!renderer_) return false;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) != 0) return false;
  out.resize(argb.size());
  for (size_t i = 0; i < argb.size(); ++i)
    out[i] = Rgb{static_cast<uint8_t>(argb[i] >> 16), static_cast<uint8_t>(argb[i] >> 8), static_cast<uint8_t>(argb[i])};
  return true;
}

}  // namespace pc89
