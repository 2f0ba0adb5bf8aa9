#include "platform/frontends/window/screen.h"

#include <algorithm>
#include <cstring>

namespace pc89 {

namespace {

// Room left for the window's frame and title bar.
constexpr int kDecorationH = 48;

uint32_t Argb(const Rgb& c) { return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

uint32_t Mix(uint32_t p, uint32_t q, int w) {
  if (w == 0 || p == q) return p;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(p >> shift & 0xFF), b = static_cast<int>(q >> shift & 0xFF);
    out |= static_cast<uint32_t>((a * (256 - w) + b * w + 128) >> 8) << shift;
  }
  return out;
}

}  // namespace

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
  // The software renderer draws straight into the window's own surface,
  // which keeps its picture: a frame need only redraw the rows that changed.
  SDL_RendererInfo info{};
  keeps_picture_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
  return true;
}

void Screen::Hide() {
  if (!window_) return;
  // SDL wakes its own event wait by sending the window a message through a
  // second connection to the X server; one sent for the last key may still be
  // on its way when the window is destroyed, and a message to a window that
  // is gone is a fatal error of the X library. Unmapping the window and a
  // moment's pause let it land first.
  SDL_HideWindow(window_);
  SDL_PumpEvents();
  SDL_Delay(20);
}

void Screen::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  tex_w_ = tex_h_ = 0;
}

void Screen::Show(const Frame& f) {
  if (!renderer_) return;
  const bool same_size = f.width == frame_.width && f.height == frame_.height;
  int y0 = 0, y1 = f.height;
  if (same_size && texture_) {
    // Only the rows that differ from what is shown.
    const auto row = [&](int y) {
      return std::memcmp(&f.pixels[static_cast<size_t>(y) * f.width], &frame_.pixels[static_cast<size_t>(y) * f.width],
                         static_cast<size_t>(f.width)) != 0;
    };
    while (y0 < y1 && !row(y0)) ++y0;
    while (y1 > y0 && !row(y1 - 1)) --y1;
    if (y0 == y1) return;
  }
  frame_ = f;
  if (!same_size) tex_w_ = 0;  // a new plan
  Present(y0, y1, false);
}

void Screen::Present() { Present(0, frame_.height, true); }

void Screen::Present(int y0, int y1, bool full) {
  if (!renderer_ || frame_.width == 0) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const ScalePlan plan = PlanScale(frame_.width, frame_.height, ow, oh);
  if (!texture_ || !(plan.dest == plan_.dest) || tex_w_ == 0) {
    plan_ = plan;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, plan.dest.w,
                                 plan.dest.h);
    if (!texture_) return;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    tex_w_ = plan.dest.w;
    tex_h_ = plan.dest.h;
    cols_ = AxisTaps(frame_.width, plan.prescale_x, tex_w_);
    rows_ = AxisTaps(frame_.height, plan.prescale_y, tex_h_);
    y0 = 0;
    y1 = frame_.height;
    full = true;
  }
  int d0 = 0, d1 = 0;
  if (!Scale(y0, y1, d0, d1)) return;
  if (full || !keeps_picture_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dest{plan_.dest.x, plan_.dest.y, plan_.dest.w, plan_.dest.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  } else {
    if (d0 >= d1) return;
    const SDL_Rect band{0, d0, tex_w_, d1 - d0};
    const SDL_Rect dest{plan_.dest.x, plan_.dest.y + d0, tex_w_, d1 - d0};
    SDL_RenderCopy(renderer_, texture_, &band, &dest);
  }
  SDL_RenderPresent(renderer_);
}

bool Screen::Scale(int y0, int y1, int& d0, int& d1) {
  const int sw = frame_.width;
  uint32_t argb[16];
  for (int i = 0; i < 16; ++i) argb[i] = Argb(kCgaPalette[i]);
  lines_.resize(static_cast<size_t>(frame_.height) * tex_w_);
  // Each source row that changed, scaled across once.
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = &frame_.pixels[static_cast<size_t>(y) * sw];
    uint32_t* line = &lines_[static_cast<size_t>(y) * tex_w_];
    for (int x = 0; x < tex_w_; ++x) {
      const Tap& t = cols_[static_cast<size_t>(x)];
      line[x] = Mix(argb[src[t.a] & 15], argb[src[t.b] & 15], t.w);
    }
  }
  // The texture rows that draw on those source rows.
  d0 = 0;
  d1 = tex_h_;
  while (d0 < tex_h_ && rows_[static_cast<size_t>(d0)].b < y0) ++d0;
  while (d1 > d0 && rows_[static_cast<size_t>(d1 - 1)].a >= y1) --d1;
  if (d0 >= d1) return true;
  const SDL_Rect area{0, d0, tex_w_, d1 - d0};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) return false;
  for (int d = d0; d < d1; ++d) {
    const Tap& t = rows_[static_cast<size_t>(d)];
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(d - d0) * pitch);
    const uint32_t* a = &lines_[static_cast<size_t>(t.a) * tex_w_];
    if (t.w == 0) {
      std::memcpy(out, a, static_cast<size_t>(tex_w_) * 4);
      continue;
    }
    const uint32_t* b = &lines_[static_cast<size_t>(t.b) * tex_w_];
    for (int x = 0; x < tex_w_; ++x) out[x] = Mix(a[x], b[x], t.w);
  }
  SDL_UnlockTexture(texture_);
  return true;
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
