/*
 * Scales a frame of palette indexes into an SDL window through a PictureTarget, and has the
 * display repeat blink phases it already holds. Present works out the scale plan, the column and
 * row taps and the colours whenever the raster or window size changes, then draws everything. Draw
 * updates just the changed rectangles with those tables and falls back to Present when they no
 * longer fit. Both write their rows through Scale, which takes its source rows from Line.
 */
#include "platform/frontends/window/screen.h"

#include <algorithm>
#include <cstring>

namespace pc89 {

namespace {

// Room left for the window's frame and title bar.
constexpr int kDecorationH = 48;

// `p` and `q` blended byte by byte, `w` of 256 parts `q`, rounded.
uint32_t Mix(uint32_t p, uint32_t q, int w) {
  // Two channels share each 32-bit word, 16 bits apiece. The largest sum, 255 * 256 + 128 = 65408,
  // still fits in 16 bits, so no channel carries into its neighbour. Bytes 0 and 255 at `w` 128
  // give (32640 + 128) >> 8 = 128.
  if (w == 0 || p == q) return p;
  const uint32_t v = static_cast<uint32_t>(w), u = 256 - v;
  const uint32_t lo = ((p & 0x00FF00FFu) * u + (q & 0x00FF00FFu) * v + 0x00800080u) >> 8 & 0x00FF00FFu;
  const uint32_t hi = ((p >> 8 & 0x00FF00FFu) * u + (q >> 8 & 0x00FF00FFu) * v + 0x00800080u) & 0xFF00FF00u;
  return lo | hi;
}

}  // namespace

void InitialWindowSize(int usable_w, int usable_h, int& w, int& h) {
  constexpr int kCrispW = 1600, kCrispH = 1200;
  if (usable_w >= kCrispW && usable_h >= kCrispH) {
    w = kCrispW;
    h = kCrispH;
    return;
  }
  // The minimums also catch a height that went negative once the decoration was taken off. A
  // usable 1920x1032 gives 1376x1032.
  const Rect fit = FitFourByThree(std::max(usable_w, 320), std::max(usable_h, 240));
  w = fit.w;
  h = fit.h;
}

Screen::~Screen() { Close(); }

bool Screen::Open(const std::string& title, std::string& error, int w, int h) {
  if (w <= 0 || h <= 0) {
    // These values stand if SDL cannot tell the bounds, and lead to 1600x1200.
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

void Screen::Close() {
  // The kept parts and the target go while the window they belong to still exists.
  DropKept();
  target_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  win_w_ = win_h_ = src_w_ = src_h_ = 0;
}

void Screen::Abandon() {
  if (target_) target_->Abandon();
  // The target goes before DropKept, which then clears just the lists here and sends nothing to
  // the lost display. For the same reason the window is forgotten, not destroyed.
  target_.reset();
  DropKept();
  window_ = nullptr;
  win_w_ = win_h_ = src_w_ = src_h_ = 0;
}

void Screen::Show(const Frame& f, const std::vector<Rect>& changed) {
  DropKept();
  Draw(f, changed, false, {});
}

void Screen::Show(const Frame& f, const std::vector<Rect>& changed, uint64_t picture, RasterPhase phase) {
  // A new picture: what was kept shows the old one. Its first frame is
  // drawn as it comes; the phases after it are kept.
  const bool keep = keeping_ && picture == kept_picture_;
  // `kept_picture_` survives DropKept, so `keeping_` must be true as well for the number to count.
  // If Draw ends in Present, keeping is off again and the next frame counts as a first one.
  if (!keep) {
    DropKept();
    kept_picture_ = picture;
    keeping_ = true;
  }
  Draw(f, changed, keep, phase);
}

void Screen::DropKept() {
  // The target numbers its parts from 0 again after this, so the ids in `kept_` must go at the
  // same time.
  if (target_ && !kept_.empty()) target_->DropKept();
  kept_.clear();
  kept_pixels_ = 0;
  keeping_ = false;
}

void Screen::Draw(const Frame& f, const std::vector<Rect>& changed, bool keep, RasterPhase phase) {
  if (f.width != src_w_ || f.height != src_h_ || win_w_ == 0) return Present(f);
  if (!target_ || changed.empty()) return;
  int w = 0, h = 0;
  bool lost = false;
  if (!target_->Begin(w, h, lost, false)) return;
  if (lost || w != win_w_ || h != win_h_) {
    // Closes the frame begun above, since Present begins its own and asks for the size anew.
    target_->End(false);
    return Present(f);
  }
  // The display keeps at most one more window's worth.
  const int64_t room = static_cast<int64_t>(win_w_) * win_h_;
  for (const Rect& r : changed) {
    if (!keep) {
      Scale(f, r);
      continue;
    }
    if (const Kept* k = FindKept(r, phase)) {
      target_->ShowKept(k->id);
      continue;
    }
    int dx0, dy0;
    const Rect part = Part(r, dx0, dy0);
    const int64_t pixels = static_cast<int64_t>(part.w) * part.h;
    // At 1600x1200 the room is 1,920,000 pixels: an 8x8 source rectangle at 5x6 takes 40 * 48 =
    // 1920, so 1000 of them fit. Past that, parts are drawn without being kept.
    const int id = pixels > 0 && kept_pixels_ + pixels <= room ? target_->BeginKeep(part) : -1;
    Scale(f, r);
    if (id < 0) continue;
    target_->EndKeep();
    kept_.push_back(Kept{r, phase, id});
    kept_pixels_ += pixels;
  }
  target_->End(false);
}

const Screen::Kept* Screen::FindKept(const Rect& r, RasterPhase phase) const {
  for (const Kept& k : kept_)
    if (k.source == r && k.phase.blink_on == phase.blink_on && k.phase.cursor_on == phase.cursor_on) return &k;
  return nullptr;
}

bool Screen::ShowKept(const std::vector<Rect>& changed, uint64_t picture, RasterPhase phase) {
  // All or nothing: every rectangle is looked up before the first is shown, so false leaves the
  // window as it was.
  if (!target_ || !keeping_ || picture != kept_picture_ || changed.empty()) return false;
  for (const Rect& r : changed)
    if (!FindKept(r, phase)) return false;
  for (const Rect& r : changed) target_->ShowKept(FindKept(r, phase)->id);
  return true;
}

void Screen::Present(const Frame& f) {
  DropKept();
  if (!target_ || f.width == 0) return;
  int w = 0, h = 0;
  bool lost = false;
  if (!target_->Begin(w, h, lost, true)) return;
  // Close and Abandon zero these sizes, so a new target gets its own colours too.
  if (w != win_w_ || h != win_h_ || f.width != src_w_ || f.height != src_h_) {
    plan_ = PlanScale(f.width, f.height, w, h);
    cols_ = AxisTaps(f.width, plan_.prescale_x, plan_.dest.w);
    rows_ = AxisTaps(f.height, plan_.prescale_y, plan_.dest.h);
    for (int i = 0; i < 16; ++i) colors_[i] = target_->Color(kCgaPalette[i]);
    win_w_ = w;
    win_h_ = h;
    src_w_ = f.width;
    src_h_ = f.height;
  }
  target_->ClearAround(plan_.dest);
  Scale(f, Rect{0, 0, f.width, f.height});
  target_->End(true);
}

const uint32_t* Screen::Line(const Frame& f, int y, int d0, int d1) {
  for (int i = 0; i < 2; ++i)
    if (line_y_[i] == y) {
      // The other buffer is filled next, so the row returned here outlives one more call, as Scale
      // needs for its pair. Going from rows 3 and 4 to 4 and 5, row 4 is reused and 5 replaces 3.
      next_line_ = 1 - i;
      return lines_[i].data();
    }
  const int i = next_line_;
  next_line_ = 1 - i;
  std::vector<uint32_t>& line = lines_[i];
  line.resize(cols_.size());
  const uint8_t* src = &f.pixels[static_cast<size_t>(y) * f.width];
  // Neighbouring picture columns mostly take the same source pixel.
  int last = -1;
  uint32_t a = 0;
  for (int x = d0; x < d1; ++x) {
    const Tap& t = cols_[static_cast<size_t>(x)];
    if (t.a != last) {
      last = t.a;
      a = colors_[src[t.a] & 15];
    }
    line[static_cast<size_t>(x)] = t.w == 0 ? a : Mix(a, colors_[src[t.b] & 15], t.w);
  }
  line_y_[i] = y;
  return line.data();
}

// Blended edge pixels count as well: for source columns 8 to 15, a tap between 7 and 8 is
// included. Scale therefore also reads frame pixels just outside `r`. An empty Rect means nothing
// to draw.
Rect Screen::Part(const Rect& r, int& dx0, int& dy0) const {
  // The picture's columns and rows that draw on the source's: the taps
  // ascend, so each span is found by halving.
  const auto span = [](const std::vector<Tap>& taps, int s0, int s1, int& d0, int& d1) {
    d0 = static_cast<int>(std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.b < s0; }) -
                          taps.begin());
    d1 = static_cast<int>(std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.a < s1; }) -
                          taps.begin());
  };
  int dx1, dy1;
  span(cols_, r.x, r.x + r.w, dx0, dx1);
  span(rows_, r.y, r.y + r.h, dy0, dy1);
  if (dx0 >= dx1 || dy0 >= dy1) return Rect{};
  return Rect{plan_.dest.x + dx0, plan_.dest.y + dy0, dx1 - dx0, dy1 - dy0};
}

void Screen::Scale(const Frame& f, const Rect& r) {
  int dx0, dy0;
  const Rect part = Part(r, dx0, dy0);
  if (part.w <= 0) return;
  const int dx1 = dx0 + part.w, dy1 = dy0 + part.h;
  line_y_[0] = line_y_[1] = -1;  // the raster may have changed under them
  for (int d = dy0; d < dy1; ++d) {
    const Tap& t = rows_[static_cast<size_t>(d)];
    const Tap* above = d > dy0 ? &rows_[static_cast<size_t>(d - 1)] : nullptr;
    // Just unblended rows from the same source row can repeat, and never a part's first row. At a
    // factor of 6, one row is written and up to five are repeated.
    if (above && t.w == 0 && above->w == 0 && above->a == t.a && target_->Repeat(part, plan_.dest.y + d)) continue;
    uint32_t* out = target_->Row(part, plan_.dest.y + d);
    const uint32_t* a = Line(f, t.a, dx0, dx1) + dx0;
    if (t.w == 0) {
      std::memcpy(out, a, static_cast<size_t>(part.w) * 4);
      continue;
    }
    const uint32_t* b = Line(f, t.b, dx0, dx1) + dx0;
    // Line has already blended across the columns; this blends the two source rows.
    for (int x = 0; x < part.w; ++x) out[x] = Mix(a[x], b[x], t.w);
  }
}

void Screen::ToggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Desktop fullscreen keeps the display's mode; the new window size arrives through Begin.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Screen::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Screen::ReadPixels(std::vector<Rgb>& out, int& w, int& h) { return target_ && target_->Read(out, w, h); }

}  // namespace pc89
