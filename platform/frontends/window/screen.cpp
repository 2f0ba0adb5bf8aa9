#include "platform/frontends/window/screen.h"

#include <algorithm>
#include <cstring>

namespace pc89 {

namespace {

// Room left for the window's frame and title bar.
constexpr int kDecorationH = 48;

// `p` and `q` blended byte by byte, `w` of 256 parts `q`, rounded.
uint32_t Mix(uint32_t p, uint32_t q, int w) {
  if (w == 0 || p == q) return p;
  const uint32_t v = static_cast<uint32_t>(w), u = 256 - v;
  const uint32_t lo = ((p & 0x00FF00FFu) * u + (q & 0x00FF00FFu) * v + 0x00800080u) >> 8 & 0x00FF00FFu;
  const uint32_t hi = ((p >> 8 & 0x00FF00FFu) * u + (q >> 8 & 0x00FF00FFu) * v + 0x00800080u) & 0xFF00FF00u;
  return lo | hi;
}

// 32 bits a pixel, each channel a whole byte: blending byte by byte is right.
bool BytewiseFormat(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && (f->Amask == 0 || f->Aloss == 0);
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
  if (!SDL_GetWindowSurface(window_)) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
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
  if (window_) SDL_DestroyWindow(window_);  // the surface goes with it
  window_ = nullptr;
  surface_ = nullptr;
  surface_w_ = surface_h_ = 0;
}

void Screen::Show(const Frame& f) {
  if (!window_) return;
  const bool same_size = f.width == frame_.width && f.height == frame_.height;
  int y0 = 0, y1 = f.height;
  if (same_size && surface_) {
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
  Present(y0, y1, !same_size);
}

void Screen::Present() { Present(0, frame_.height, true); }

void Screen::Present(int y0, int y1, bool full) {
  if (!window_ || frame_.width == 0) return;
  // SDL makes the surface anew after a resize.
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  if (s != surface_ || s->w != surface_w_ || s->h != surface_h_) full = true;
  if (full) {
    plan_ = PlanScale(frame_.width, frame_.height, s->w, s->h);
    cols_ = AxisTaps(frame_.width, plan_.prescale_x, plan_.dest.w);
    rows_ = AxisTaps(frame_.height, plan_.prescale_y, plan_.dest.h);
    direct_ = BytewiseFormat(s->format);
    for (int i = 0; i < 16; ++i) {
      const Rgb& c = kCgaPalette[i];
      colors_[i] = direct_ ? SDL_MapRGBA(s->format, c.r, c.g, c.b, 255)
                           : 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    }
    surface_ = s;
    surface_w_ = s->w;
    surface_h_ = s->h;
    y0 = 0;
    y1 = frame_.height;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  if (full) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  int d0 = 0, d1 = 0;
  Scale(s, y0, y1, d0, d1);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (full) {
    SDL_UpdateWindowSurface(window_);
  } else if (d0 < d1) {
    const SDL_Rect band{plan_.dest.x, plan_.dest.y + d0, plan_.dest.w, d1 - d0};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
  }
}

const uint32_t* Screen::Line(int y) {
  for (int i = 0; i < 2; ++i)
    if (line_y_[i] == y) {
      next_line_ = 1 - i;
      return lines_[i].data();
    }
  const int i = next_line_;
  next_line_ = 1 - i;
  std::vector<uint32_t>& line = lines_[i];
  line.resize(cols_.size());
  const uint8_t* src = &frame_.pixels[static_cast<size_t>(y) * frame_.width];
  for (size_t x = 0; x < cols_.size(); ++x) {
    const Tap& t = cols_[x];
    line[x] = Mix(colors_[src[t.a] & 15], colors_[src[t.b] & 15], t.w);
  }
  line_y_[i] = y;
  return line.data();
}

void Screen::Scale(SDL_Surface* s, int y0, int y1, int& d0, int& d1) {
  const int dh = plan_.dest.h, dw = plan_.dest.w;
  // The picture rows that draw on the source rows [y0, y1).
  d0 = 0;
  d1 = dh;
  while (d0 < dh && rows_[static_cast<size_t>(d0)].b < y0) ++d0;
  while (d1 > d0 && rows_[static_cast<size_t>(d1 - 1)].a >= y1) --d1;
  line_y_[0] = line_y_[1] = -1;  // the raster may have changed under them
  if (!direct_) row_.resize(static_cast<size_t>(dw));
  for (int d = d0; d < d1; ++d) {
    const Tap& t = rows_[static_cast<size_t>(d)];
    auto* pixels = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(plan_.dest.y + d) * s->pitch;
    auto* out = direct_ ? reinterpret_cast<uint32_t*>(pixels) + plan_.dest.x : row_.data();
    const uint32_t* a = Line(t.a);
    if (t.w == 0) {
      std::memcpy(out, a, static_cast<size_t>(dw) * 4);
    } else {
      const uint32_t* b = Line(t.b);
      for (int x = 0; x < dw; ++x) out[x] = Mix(a[x], b[x], t.w);
    }
    if (!direct_)
      SDL_ConvertPixels(dw, 1, SDL_PIXELFORMAT_ARGB8888, out, dw * 4, s->format->format,
                        pixels + plan_.dest.x * s->format->BytesPerPixel, s->pitch);
  }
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
  if (!window_) return false;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  w = s->w;
  h = s->h;
  std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  const int rc = SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                                   w * 4);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (rc != 0) return false;
  out.resize(argb.size());
  for (size_t i = 0; i < argb.size(); ++i)
    out[i] = Rgb{static_cast<uint8_t>(argb[i] >> 16), static_cast<uint8_t>(argb[i] >> 8), static_cast<uint8_t>(argb[i])};
  return true;
}

}  // namespace pc89
