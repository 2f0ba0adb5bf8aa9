#include "platform/frontends/window/screen.h"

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
  target_ = MakeX11Target(window_);
  if (!target_) target_ = MakeSurfaceTarget(window_);
  if (!target_) {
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
  target_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  win_w_ = win_h_ = 0;
}

void Screen::Show(const Frame& f) {
  if (!window_) return;
  const bool same_size = f.width == frame_.width && f.height == frame_.height;
  int y0 = 0, y1 = f.height;
  if (same_size && win_w_ > 0) {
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
  if (!target_ || frame_.width == 0) return;
  int w = 0, h = 0;
  bool lost = false;
  if (!target_->Begin(w, h, lost)) return;
  if (lost || w != win_w_ || h != win_h_) full = true;
  if (full) {
    plan_ = PlanScale(frame_.width, frame_.height, w, h);
    cols_ = AxisTaps(frame_.width, plan_.prescale_x, plan_.dest.w);
    rows_ = AxisTaps(frame_.height, plan_.prescale_y, plan_.dest.h);
    for (int i = 0; i < 16; ++i) colors_[i] = target_->Color(kCgaPalette[i]);
    win_w_ = w;
    win_h_ = h;
    target_->ClearAround(plan_.dest);
    y0 = 0;
    y1 = frame_.height;
  }
  Scale(y0, y1);
  target_->End(full);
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

void Screen::Scale(int y0, int y1) {
  const int dh = plan_.dest.h, dw = plan_.dest.w;
  // The picture rows that draw on the source rows [y0, y1).
  int d0 = 0, d1 = dh;
  while (d0 < dh && rows_[static_cast<size_t>(d0)].b < y0) ++d0;
  while (d1 > d0 && rows_[static_cast<size_t>(d1 - 1)].a >= y1) --d1;
  line_y_[0] = line_y_[1] = -1;  // the raster may have changed under them
  for (int d = d0; d < d1; ++d) {
    const Tap& t = rows_[static_cast<size_t>(d)];
    uint32_t* out = target_->Row(plan_.dest, plan_.dest.y + d);
    const uint32_t* a = Line(t.a);
    if (t.w == 0) {
      std::memcpy(out, a, static_cast<size_t>(dw) * 4);
      continue;
    }
    const uint32_t* b = Line(t.b);
    for (int x = 0; x < dw; ++x) out[x] = Mix(a[x], b[x], t.w);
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

bool Screen::ReadPixels(std::vector<Rgb>& out, int& w, int& h) { return target_ && target_->Read(out, w, h); }

}  // namespace pc89
