#include "platform/frontends/window/picture_target.h"

#include <algorithm>
#include <array>

#ifdef PC89_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#endif

namespace pc89 {

#ifdef PC89_HAVE_X11
namespace {

// Rows to send to the display in one request.
constexpr int kBandRows = 16;
// Rows narrower than this are sent as often as they show: each copy on the
// display is a request of its own (28 bytes). Above it, fewer bytes mean
// fewer writes to the display, each a system call that wakes the X server.
constexpr int kCopyMinWidth = 32;

int Shift(unsigned long mask) {
  int s = 0;
  while (s < 32 && !(mask >> s & 1)) ++s;
  return s;
}

class X11Target final : public PictureTarget {
 public:
  X11Target(Display* display, ::Window xwindow, const XWindowAttributes& attrs)
      : display_(display),
        xcb_(XGetXCBConnection(display)),
        xwindow_(xwindow),
        visual_(attrs.visual),
        depth_(attrs.depth),
        dest_(xwindow) {
    // Copies from the scratch pixmap would otherwise each send back an event.
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, xwindow_, GCGraphicsExposures, &values);
    // A blink is sent through xcb, whose flush does not read the
    // connection as Xlib's does (display_wait.cpp); its copies have a GC
    // of their own, which Xlib's cached changes never touch.
    copy_gc_ = xcb_generate_id(xcb_);
    const uint32_t no_exposures = 0;
    xcb_create_gc(xcb_, copy_gc_, static_cast<xcb_drawable_t>(xwindow_), XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    red_ = Shift(visual_->red_mask);
    green_ = Shift(visual_->green_mask);
    blue_ = Shift(visual_->blue_mask);
    // A visual with alpha: the picture is opaque.
    if (depth_ == 32) alpha_ = ~static_cast<uint32_t>(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
  }
  ~X11Target() override {
    DropImage();
    if (!display_) return;
    if (scratch_) XFreePixmap(display_, scratch_);
    for (const Kept& k : kept_) XFreePixmap(display_, k.pixmap);
    XFreeGC(display_, gc_);
    xcb_free_gc(xcb_, copy_gc_);
  }

  void Abandon() override { display_ = nullptr; }

  // Whether this display takes our rows as they are: 32 bits a pixel, each
  // channel a whole byte.
  bool Usable() {
    // DirectColor too: SDL gives such a window a straight colour ramp.
    if ((visual_->c_class != TrueColor && visual_->c_class != DirectColor) || (depth_ != 24 && depth_ != 32))
      return false;
    for (unsigned long m : {visual_->red_mask, visual_->green_mask, visual_->blue_mask})
      if (m >> Shift(m) != 0xFF || Shift(m) % 8 != 0) return false;
    return MakeImage(1) && image_->bits_per_pixel == 32;
  }

  bool Begin(int& w, int& h, bool& lost, bool ask) override {
    // The display's word for the size: SDL's can differ from it for a while,
    // as when full screen is asked for where no window manager grants it.
    // Asking costs a round trip to the display, so only when it may have changed.
    if (ask || w_ <= 0) {
      XWindowAttributes attrs{};
      if (!XGetWindowAttributes(display_, xwindow_, &attrs)) return false;
      w_ = attrs.width;
      h_ = attrs.height;
    }
    w = w_;
    h = h_;
    lost = false;  // the display keeps the picture; exposures are redrawn by the caller
    band_rows_ = 0;
    return w > 0 && h > 0;
  }

  uint32_t Color(const Rgb& c) const override {
    return alpha_ | uint32_t{c.r} << red_ | uint32_t{c.g} << green_ | uint32_t{c.b} << blue_;
  }

  void ClearAround(const Rect& p) override {
    XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
    XRectangle sides[4] = {Side(0, 0, w_, p.y), Side(0, p.y + p.h, w_, h_ - p.y - p.h), Side(0, p.y, p.x, p.h),
                           Side(p.x + p.w, p.y, w_ - p.x - p.w, p.h)};
    XFillRectangles(display_, xwindow_, gc_, sides, 4);
  }

  uint32_t* Row(const Rect& p, int y) override {
    if (band_rows_ == kBandRows || (band_rows_ > 0 && (y != next_y_ || p.x != band_x_ || p.w != band_w_))) Send();
    // One band as wide as the widest part yet; narrower parts use its left.
    if (!image_ || image_->width < p.w) {
      Send();
      if (!MakeImage(p.w)) return band_.data();  // drawn, never sent
    }
    if (band_rows_ == 0) {
      band_y_ = y;
      band_x_ = p.x;
      band_w_ = p.w;
    }
    shows_[static_cast<size_t>(band_rows_)] = 1;
    next_y_ = y + 1;
    return &band_[static_cast<size_t>(band_rows_++) * static_cast<size_t>(image_->width)];
  }

  // A row blown up to several is sent once: the band goes to a pixmap on
  // the display, which copies each row to the window as often as it shows.
  bool Repeat(const Rect& p, int y) override {
    if (p.w < kCopyMinWidth || band_rows_ == 0 || y != next_y_ || p.x != band_x_ || p.w != band_w_) return false;
    ++shows_[static_cast<size_t>(band_rows_ - 1)];
    ++next_y_;
    return true;
  }

  // The window's wait flushes what was sent (display_wait.h).
  void End(bool) override { Send(); }

  // A kept part is a pixmap on the display: its rows go there, and the
  // display copies it to the window, now and whenever it shows again.
  int BeginKeep(const Rect& part) override {
    Send();
    if (used_ == kept_.size()) kept_.push_back(Kept{});
    Kept& k = kept_[used_];
    if (k.w < part.w || k.h < part.h) {
      if (k.pixmap) XFreePixmap(display_, k.pixmap);
      k.w = std::max(k.w, part.w);
      k.h = std::max(k.h, part.h);
      k.pixmap = XCreatePixmap(display_, xwindow_, static_cast<unsigned>(k.w), static_cast<unsigned>(k.h),
                               static_cast<unsigned>(depth_));
    }
    k.part = part;
    dest_ = k.pixmap;
    dest_x_ = part.x;
    dest_y_ = part.y;
    return static_cast<int>(used_++);
  }

  void EndKeep() override {
    Send();
    dest_ = xwindow_;
    dest_x_ = dest_y_ = 0;
    // Through Xlib, with the rows just put: the connection changes hands
    // between Xlib and xcb only for a blink shown on its own.
    const Kept& k = kept_[used_ - 1];
    XCopyArea(display_, k.pixmap, xwindow_, gc_, 0, 0, static_cast<unsigned>(k.part.w),
              static_cast<unsigned>(k.part.h), k.part.x, k.part.y);
  }

  // Xlib hands its buffer to xcb before xcb writes, so this comes after
  // whatever Xlib was asked before it.
  void ShowKept(int kept) override {
    const Kept& k = kept_[static_cast<size_t>(kept)];
    xcb_copy_area(xcb_, static_cast<xcb_drawable_t>(k.pixmap), static_cast<xcb_drawable_t>(xwindow_), copy_gc_, 0, 0,
                  static_cast<int16_t>(k.part.x), static_cast<int16_t>(k.part.y), static_cast<uint16_t>(k.part.w),
                  static_cast<uint16_t>(k.part.h));
  }

  void DropKept() override { used_ = 0; }

  bool Read(std::vector<Rgb>& out, int& w, int& h) override {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(display_, xwindow_, &attrs)) return false;
    w = attrs.width;
    h = attrs.height;
    XImage* shot = XGetImage(display_, xwindow_, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                             ZPixmap);
    if (!shot) return false;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned long v = XGetPixel(shot, x, y);
        out[static_cast<size_t>(y) * w + x] =
            Rgb{static_cast<uint8_t>(v >> red_), static_cast<uint8_t>(v >> green_), static_cast<uint8_t>(v >> blue_)};
      }
    XDestroyImage(shot);
    return true;
  }

 private:
  static XRectangle Side(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return XRectangle{0, 0, 0, 0};
    return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                      static_cast<unsigned short>(h)};
  }

  // A band of rows `w` pixels wide, in the host's byte order (Xlib swaps
  // them for a display of the other order).
  bool MakeImage(int w) {
    DropImage();
    band_.assign(static_cast<size_t>(w) * kBandRows, 0);
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                          reinterpret_cast<char*>(band_.data()), static_cast<unsigned>(w), kBandRows, 32, w * 4);
    if (!image_) return false;
    const int order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    image_->byte_order = order;
    image_->bitmap_bit_order = order;
    return true;
  }

  void DropImage() {
    if (!image_) return;
    image_->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  void Send() {
    if (band_rows_ == 0 || !image_) return;
    const auto w = static_cast<unsigned>(band_w_);
    int repeated = 0;
    for (int i = 0; i < band_rows_; ++i) repeated += shows_[static_cast<size_t>(i)] > 1;
    if (repeated == 0) {
      XPutImage(display_, dest_, gc_, image_, 0, 0, band_x_ - dest_x_, band_y_ - dest_y_, w,
                static_cast<unsigned>(band_rows_));
      band_rows_ = 0;
      return;
    }
    Scratch();
    XPutImage(display_, scratch_, gc_, image_, 0, 0, 0, 0, w, static_cast<unsigned>(band_rows_));
    const int x = band_x_ - dest_x_;
    int y = band_y_ - dest_y_;
    for (int i = 0; i < band_rows_;) {
      // Rows that show once go together in one copy.
      int j = i;
      while (j < band_rows_ && shows_[static_cast<size_t>(j)] == 1) ++j;
      if (j > i) {
        XCopyArea(display_, scratch_, dest_, gc_, 0, i, w, static_cast<unsigned>(j - i), x, y);
        y += j - i;
        i = j;
        continue;
      }
      for (int k = 0; k < shows_[static_cast<size_t>(i)]; ++k) XCopyArea(display_, scratch_, dest_, gc_, 0, i, w, 1, x, y++);
      ++i;
    }
    band_rows_ = 0;
  }

  // The pixmap a band is copied from, as wide as the band's image. (X
  // always gives the id; a failure would come later, as an X error.)
  void Scratch() {
    if (scratch_ && scratch_w_ >= image_->width) return;
    if (scratch_) XFreePixmap(display_, scratch_);
    scratch_w_ = image_->width;
    scratch_ = XCreatePixmap(display_, xwindow_, static_cast<unsigned>(scratch_w_), kBandRows,
                             static_cast<unsigned>(depth_));
  }

  Display* display_;
  xcb_connection_t* xcb_;
  ::Window xwindow_;
  Visual* visual_;
  int depth_;
  GC gc_;
  xcb_gcontext_t copy_gc_;
  int red_ = 16, green_ = 8, blue_ = 0;
  uint32_t alpha_ = 0;
  int w_ = 0, h_ = 0;
  XImage* image_ = nullptr;
  std::vector<uint32_t> band_;
  int band_x_ = 0, band_y_ = -1, band_w_ = 0, band_rows_ = 0;
  int next_y_ = 0;                        // the window row the band goes on to
  std::array<int, kBandRows> shows_{};    // how many window rows each band row fills
  Pixmap scratch_ = 0;
  int scratch_w_ = 0;
  // Where the band goes: the window, or a kept part's pixmap whose corner
  // is at window (dest_x_, dest_y_).
  Drawable dest_;
  int dest_x_ = 0, dest_y_ = 0;
  struct Kept {
    Pixmap pixmap = 0;
    int w = 0, h = 0;  // the pixmap's size, at least the part's
    Rect part;         // where it shows in the window
  };
  std::vector<Kept> kept_;  // the first used_ are in use; the rest wait to be used again
  size_t used_ = 0;
};

}  // namespace

std::unique_ptr<PictureTarget> MakeX11Target(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attrs)) return nullptr;
  auto target = std::make_unique<X11Target>(info.info.x11.display, info.info.x11.window, attrs);
  if (!target->Usable()) return nullptr;
  return target;
}

#else

std::unique_ptr<PictureTarget> MakeX11Target(SDL_Window*) { return nullptr; }

#endif

}  // namespace pc89
